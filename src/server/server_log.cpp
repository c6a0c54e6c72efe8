/*
 * Keeps the log's lines in memory: Add stamps and cleans each one, Text joins them, and SaveToFile
 * writes that joined text in one piece.
 */
#include "server/server_log.h"

#include "core/atomic_file.h"
#include "core/local_clock.h"
#include "script/date_time_text.h"
#include "script/regional_settings.h"
#include "server/log_text.h"

namespace qorvex {

const std::string& TServerLog::Add(std::string_view Text) {
  // Dropping the oldest line before adding keeps the count at kMaxLines or below.
  if (lines_.size() >= kMaxLines) lines_.pop_front();
  lines_.push_back("[" + system_unit::TimeToStr(LocalNow(), system_unit::RegionalSettings()) + "] " +
                   LogSafeText(Text));
  // The reference points into the deque, so it ends when the line is dropped or cleared.
  return lines_.back();
}

std::string TServerLog::Text() const {
  std::string Result;
  for (const std::string& Line : lines_) Result.append(Line).append("\r\n");
  return Result;
}

bool TServerLog::SaveToFile(const std::string& Path) const {
  try {
    TAtomicFile File(Path);
    const std::string Content = Text();
    File.Stream().WriteBuffer(Content.data(), static_cast<int64_t>(Content.size()));
    File.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace qorvex
