#pragma once
// TQorvexServerInfoReceiverList: the server-information queries of a whole list of servers, at
// most MaxParallel at the same time, each address pulled from the owner through OnNeedAddress.
// The server browser drives it: Start, then RemoveFinished(true) twice a second until
// OnAllDone.
//
// Receivers are owned by the list. A finished query is reported (OnServerInfo), marked Done and
// freed by a later RemoveFinished; its place is free at once, so the next query starts as soon as
// one ends. A start that fails at once ends from the network loop, so a long list of bad
// addresses never deepens the stack.
//
// Lifetime: the list is shared-owned. With AutoFree, a list with queries running keeps itself
// alive, and lets go when it raises OnAllDone; an owner then drops its reference in OnAllDone. A
// list is never freed under its own stack: every call that raises an event holds the list until
// it returns. An owner that goes away first clears the three events, calls RemoveFinished(true)
// (for a list whose queries have all ended) and drops its reference; the list then finishes its
// queries silently and, with AutoFree, frees itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/server_info_receiver.h"

namespace qorvex {

class TQorvexServerInfoReceiverList
    : public std::enable_shared_from_this<TQorvexServerInfoReceiverList> {
 public:
  using TServerInfoEvent =
      std::function<void(TQorvexServerInfoReceiverList& Sender, const std::string& Host,
                         const TShortServerSettingsRec& Info, const std::string& PortText)>;
  using TAllDoneEvent = std::function<void(TQorvexServerInfoReceiverList& Sender)>;
  // Host empty or Port 0: no further address.
  using TNeedAddressEvent =
      std::function<void(TQorvexServerInfoReceiverList& Sender, std::string& Host,
                         uint16_t& Port)>;

  static constexpr std::size_t kMaxParallel = 20;

  // MaxParallel 20, AutoFree true.
  static std::shared_ptr<TQorvexServerInfoReceiverList> Create();
  ~TQorvexServerInfoReceiverList();
  TQorvexServerInfoReceiverList(const TQorvexServerInfoReceiverList&) = delete;
  TQorvexServerInfoReceiverList& operator=(const TQorvexServerInfoReceiverList&) = delete;

  // StartNext up to MaxParallel times, stopping at the first false.
  void Start();
  // True while queries may follow: when MaxParallel queries are running, or one was asked for
  // (QueryServer). Without a further address: false, and when the list holds no receiver at all,
  // OnAllDone first.
  bool StartNext();
  // Starts a short query of Host at Port, unless they equal those of the query started last.
  void QueryServer(const std::string& Host, uint16_t Port);
  // Frees the receivers marked Done; then, with ReportWhenEmpty and no receiver left, OnAllDone.
  void RemoveFinished(bool ReportWhenEmpty);
  // The end of Receiver's query: OnServerInfo, RemoveFinished(false), Receiver marked Done, then
  // StartNext until false, at most once per free place plus one.
  void ReceiverFinished(TQorvexServerInfoReceiver& Receiver);

  // Receivers in the list, Done or not, and those not yet Done.
  std::size_t ReceiverCount() const { return receivers_.size(); }
  std::size_t RunningCount() const;

  std::size_t MaxParallel = kMaxParallel;
  bool AutoFree = true;
  TServerInfoEvent OnServerInfo;
  TAllDoneEvent OnAllDone;
  TNeedAddressEvent OnNeedAddress;

 private:
  TQorvexServerInfoReceiverList() = default;
  void RaiseAllDone();

  std::vector<std::unique_ptr<TQorvexServerInfoReceiver>> receivers_;
  std::string lastHost_;  // of the query started last
  uint16_t lastPort_ = 0;
  // With AutoFree, the list itself while queries run (until OnAllDone).
  std::shared_ptr<TQorvexServerInfoReceiverList> keepAlive_;
};

}  // namespace qorvex
