#pragma once
// TServerLog: the server window's log. Each line is "[" + the time of day (the fixed regional
// settings' time format) + "] " + the text, the text made safe by LogSafeText so that no text
// from a peer can start a line of its own. The log keeps its last kMaxLines lines: unauthenticated
// queries and chat each add one, and months of hosting must not grow it, the web console or
// "server.log" without bound.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace qorvex {

inline constexpr std::string_view kServerLogFileName = "server.log";

class TServerLog {
 public:
  static constexpr std::size_t kMaxLines = 100'000;

  // Appends the line for Text at LocalNow; the line as added.
  const std::string& Add(std::string_view Text);
  void Clear() { lines_.clear(); }
  const std::deque<std::string>& Lines() const { return lines_; }
  // The lines, each ended by CR LF, as "server.log" holds them.
  std::string Text() const;
  // Replaces the disk file Path with Text() (temporary file and rename); false on failure.
  bool SaveToFile(const std::string& Path) const;

 private:
  std::deque<std::string> lines_;
};

}  // namespace qorvex
