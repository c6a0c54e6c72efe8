#pragma once
// TGuiLines: the line list of a scroll box. Every change calls OnChange once: at once outside a
// batch, at the end of the outermost BeginUpdate / EndUpdate pair when something changed inside
// it, never while notification is switched off. Each entry keeps a layout cache of its own that
// its owner fills; it is emptied whenever the entry's text changes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/text_layout.h"

namespace qorvex {

// What a scroll box derived from one line, and what it was made for.
struct TGuiLineLayout {
  bool Parsed = false;
  TMarkupLine Markup;
  bool Placed = false;
  float Width = 0;
  const void* Font = nullptr;
  uint8_t TextAlign = 0;
  bool WordWrap = false;
  // Lines the plain text wraps to at Width.
  int32_t WrapCount = 1;
  std::vector<TMarkupPiece> Pieces;
};

class TGuiLines {
 public:
  struct TEntry {
    std::string Text;
    TGuiLineLayout Layout;
  };

  size_t Count() const { return Entries_.size(); }
  const std::string& operator[](size_t Index) const { return Entries_.at(Index).Text; }
  // The layout cache of entry Index.
  TGuiLineLayout& Layout(size_t Index) { return Entries_.at(Index).Layout; }

  void Add(std::string Text);
  // Nothing for an index out of range.
  void Delete(size_t Index);
  void Clear();
  // The lines of Text split at its line breaks (NextTextLine).
  void SetText(std::string_view Text);
  // The entries' texts.
  std::vector<std::string> Texts() const;

  void BeginUpdate() { ++UpdateDepth_; }
  void EndUpdate();
  // Switched off, changes notify nothing, also at the end of a batch.
  void SetNotify(bool Value) { Notify_ = Value; }
  bool Notify() const { return Notify_; }

  std::function<void()> OnChange;

 private:
  void Changed();

  std::vector<TEntry> Entries_;
  int UpdateDepth_ = 0;
  bool Pending_ = false;
  bool Notify_ = true;
};

// Begins a batch of Lines and ends it when leaving the scope.
class TGuiLinesUpdate {
 public:
  explicit TGuiLinesUpdate(TGuiLines& Lines) : Lines_(Lines) { Lines_.BeginUpdate(); }
  ~TGuiLinesUpdate() { Lines_.EndUpdate(); }
  TGuiLinesUpdate(const TGuiLinesUpdate&) = delete;
  TGuiLinesUpdate& operator=(const TGuiLinesUpdate&) = delete;

 private:
  TGuiLines& Lines_;
};

}  // namespace qorvex
