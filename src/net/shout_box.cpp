/*
 * Keeps shouts in a queue, oldest first, with an index from ID to running numbers. Numbers are not
 * shifted when old entries go; only firstNumber_ advances, so AddShout and Clear must change
 * queue, index and firstNumber_ together.
 */
#include "net/shout_box.h"

#include <utility>

#include "core/integer_text.h"

namespace qorvex {

void TQorvexShoutBox::AddShout(int32_t ID, std::string Date, std::string User, std::string Text,
                               bool SkipKnown) {
  if (SkipKnown && IndexOfID(ID) >= 0) return;
  if (entries_.size() >= kMaxShoutBoxEntries) {
    // The front entry has the lowest number, so it is first in its ID's list. An emptied list must
    // go too, as IndexOfID reads its front unchecked.
    const auto Oldest = numbersOfID_.find(entries_.front().ID);
    Oldest->second.erase(Oldest->second.begin());
    if (Oldest->second.empty()) numbersOfID_.erase(Oldest);
    entries_.pop_front();
    ++firstNumber_;
  }
  // After one removal firstNumber_ is 1 and 4095 entries remain: the new number is 4096, its index
  // 4095.
  numbersOfID_[ID].push_back(firstNumber_ + entries_.size());
  entries_.push_back({ID, std::move(Date), std::move(User), std::move(Text)});
  if (!OnShoutAdded) return;
  const TQorvexShoutBoxEntry& Added = entries_.back();
  // Copies: the handler may free the box, its entries and the handler itself.
  const TShoutAddedEvent Handler = OnShoutAdded;
  Handler(*this, std::to_string(ID), std::string(Added.Date), std::string(Added.User),
          std::string(Added.Text));
}

void TQorvexShoutBox::ShoutReceived(std::string_view IDText, std::string Date, std::string User,
                                    std::string Text) {
  const std::optional<int32_t> ID = TryStrToInt(IDText);
  if (ID) AddShout(*ID, std::move(Date), std::move(User), std::move(Text), true);
}

int32_t TQorvexShoutBox::IndexOfID(int32_t ID) const {
  const auto Found = numbersOfID_.find(ID);
  if (Found == numbersOfID_.end()) return -1;
  return static_cast<int32_t>(Found->second.front() - firstNumber_);
}

void TQorvexShoutBox::Clear() {
  entries_.clear();
  numbersOfID_.clear();
  firstNumber_ = 0;
}

}  // namespace qorvex
