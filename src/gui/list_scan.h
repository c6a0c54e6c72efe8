#pragma once
// TListScan: the list scans of one single-player sub-page (galleries or maps). Refresh detaches
// the running scan (it is asked to stop and its rows are dropped from then on) and starts a new
// one; the rows of the current scan reach OnRow on the main thread in the thread's order, then
// its end reaches OnFinished. The sub-page shows its loading label and clears its list around
// Refresh, and turns rows into list items.
//
// Rows and ends travel through the main-thread queue and find the scan through an anchor that
// destruction clears, so what arrives after the owner went is dropped. A detached thread is
// joined when its end arrives (it has then finished); the current one when its end is handled.
// Destruction asks every thread to stop and joins them: the threads never wait for the main
// thread, so this cannot deadlock. Main thread only, except where noted.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "gui/list_threads.h"
#include "platform/main_thread_queue.h"

namespace qorvex {

class TListScanBase {
 public:
  using TCompletion = std::function<void()>;

  TListScanBase(const TListScanBase&) = delete;
  TListScanBase& operator=(const TListScanBase&) = delete;

  // Whether the current scan has not ended yet.
  bool Running() const { return current_ != nullptr; }
  // Threads of earlier scans whose end has not arrived yet.
  size_t DetachedCount() const { return detached_.size(); }

 protected:
  struct TAnchor {
    TListScanBase* Owner = nullptr;
  };
  // What a scan's thread posts with (any thread).
  struct TTicket {
    MainThreadQueue* Queue;
    std::shared_ptr<TAnchor> Anchor;
    uint64_t Scan;
    // Task runs on the main thread while the owner lives and this scan is its current one.
    void Post(std::function<void(TListScanBase&)> Task) const;
    // The thread's end: posted last.
    TListLoadingThread::TDone Done() const;
  };
  using TMakeThread = std::function<std::unique_ptr<TListLoadingThread>(const TTicket&)>;

  TListScanBase(MainThreadQueue& Queue, TCompletion OnFinished);
  ~TListScanBase();
  void Refresh(const TMakeThread& Make);

 private:
  void Finish(uint64_t Scan);

  MainThreadQueue& queue_;
  const TCompletion onFinished_;
  const std::shared_ptr<TAnchor> anchor_;
  uint64_t scan_ = 0;
  std::unique_ptr<TListLoadingThread> current_;
  std::map<uint64_t, std::unique_ptr<TListLoadingThread>> detached_;
};

template <class TThread>
class TListScan : public TListScanBase {
 public:
  using TRow = typename TThread::TRow;
  using TRowHandler = std::function<void(const TRow&)>;
  // Makes a scan's thread (not started) on the main thread; by default over the program's folders
  // as they are at that moment.
  using TMaker = std::function<std::unique_ptr<TThread>(typename TThread::THandOver, TListLoadingThread::TDone)>;

  TListScan(MainThreadQueue& Queue, TRowHandler OnRow, TCompletion OnFinished, TMaker Make = ProgramMaker())
      : TListScanBase(Queue, std::move(OnFinished)), onRow_(std::move(OnRow)), make_(std::move(Make)) {}

  void Refresh() {
    TListScanBase::Refresh([this](const TTicket& Ticket) -> std::unique_ptr<TListLoadingThread> {
      auto HandOver = [Ticket](TRow Row) {
        Ticket.Post([Row = std::move(Row)](TListScanBase& Owner) { static_cast<TListScan&>(Owner).onRow_(Row); });
      };
      return make_(std::move(HandOver), Ticket.Done());
    });
  }

  static TMaker ProgramMaker() {
    return [](typename TThread::THandOver HandOver, TListLoadingThread::TDone Done) {
      return std::make_unique<TThread>(TThread::ProgramFolders(), std::move(HandOver), std::move(Done));
    };
  }

 private:
  const TRowHandler onRow_;
  const TMaker make_;
};

using TGalleryListScan = TListScan<TGalleryListLoadingThread>;
using TLevelListScan = TListScan<TLevelListLoadingThread>;

}  // namespace qorvex
