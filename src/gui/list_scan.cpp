/*
 * Runs one current scan at a time and keeps the superseded ones, by scan number, until they end.
 * What a thread posts carries the shared anchor and its scan's number. A row runs only while that
 * number is the current one; an end makes Finish join and drop the thread it belongs to.
 */
#include "gui/list_scan.h"

namespace qorvex {

void TListScanBase::TTicket::Post(std::function<void(TListScanBase&)> Task) const {
  Queue->Post([Anchor = Anchor, Scan = Scan, Task = std::move(Task)] {
    TListScanBase* Owner = Anchor->Owner;
    if (Owner != nullptr && Owner->current_ != nullptr && Owner->scan_ == Scan) Task(*Owner);
  });
}

TListLoadingThread::TDone TListScanBase::TTicket::Done() const {
  return [Queue = Queue, Anchor = Anchor, Scan = Scan] {
    Queue->Post([Anchor, Scan] {
      if (Anchor->Owner != nullptr) Anchor->Owner->Finish(Scan);
    });
  };
}

TListScanBase::TListScanBase(MainThreadQueue& Queue, TCompletion OnFinished)
    : queue_(Queue), onFinished_(std::move(OnFinished)), anchor_(std::make_shared<TAnchor>()) {
  anchor_->Owner = this;
}

TListScanBase::~TListScanBase() {
  anchor_->Owner = nullptr;
  // Every thread is asked to stop before the first join, so they wind down side by side.
  if (current_) current_->Terminate();
  for (auto& [Scan, Thread] : detached_) Thread->Terminate();
  current_.reset();
  detached_.clear();
}

void TListScanBase::Refresh(const TMakeThread& Make) {
  if (current_) {
    current_->Terminate();
    detached_.emplace(scan_, std::move(current_));
  }
  ++scan_;
  std::unique_ptr<TListLoadingThread> Thread = Make(TTicket{&queue_, anchor_, scan_});
  Thread->Start();
  current_ = std::move(Thread);
}

void TListScanBase::Finish(uint64_t Scan) {
  if (Scan == scan_ && current_) {
    current_->Join();
    // Cleared before the callback, so that Running() is already false there and a Refresh from it
    // detaches nothing.
    current_.reset();
    onFinished_();
    return;
  }
  const auto Detached = detached_.find(Scan);
  if (Detached == detached_.end()) return;
  Detached->second->Join();
  detached_.erase(Detached);
}

}  // namespace qorvex
