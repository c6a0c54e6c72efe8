/*
 * Edits the list of text lines and passes each edit to Changed, which calls OnChange at once or
 * leaves a mark for the outermost EndUpdate.
 */
#include "gui/gui_lines.h"

#include <utility>

#include "gui/text_lines.h"

namespace qorvex {

void TGuiLines::Add(std::string Text) {
  Entries_.push_back({std::move(Text), {}});
  Changed();
}

void TGuiLines::Delete(size_t Index) {
  if (Index >= Entries_.size()) return;
  Entries_.erase(Entries_.begin() + static_cast<std::ptrdiff_t>(Index));
  Changed();
}

void TGuiLines::Clear() {
  if (Entries_.empty()) return;
  Entries_.clear();
  Changed();
}

void TGuiLines::SetText(std::string_view Text) {
  // Built in full before Entries_ is replaced, so Text may be a view into one of the current
  // entries.
  std::vector<TEntry> Split;
  std::string_view Line;
  while (NextTextLine(Text, Line)) Split.push_back({std::string(Line), {}});
  Entries_ = std::move(Split);
  Changed();
}

std::vector<std::string> TGuiLines::Texts() const {
  std::vector<std::string> Result;
  Result.reserve(Entries_.size());
  for (const TEntry& Entry : Entries_) Result.push_back(Entry.Text);
  return Result;
}

void TGuiLines::EndUpdate() {
  if (UpdateDepth_ > 0) --UpdateDepth_;
  if (UpdateDepth_ > 0 || !Pending_) return;
  // Cleared before the call, so a batch that OnChange opens itself starts without an old mark.
  Pending_ = false;
  if (Notify_ && OnChange) OnChange();
}

void TGuiLines::Changed() {
  if (UpdateDepth_ > 0) {
    Pending_ = true;
    return;
  }
  if (Notify_ && OnChange) OnChange();
}

}  // namespace qorvex
