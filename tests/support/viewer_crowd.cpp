/*
 * Plays many game clients at once against a server over loopback sockets and measures how long its
 * answers take. Viewers are dealt out to threads, each with its own io_context, message buffer and
 * counters; the threads share the shot times and the crowd's flags and counts. A viewer connects,
 * logs in, joins and respawns; from then on its frames send positions, polls and, if chosen, shots
 * and animations, while its read loop matches answers to sending times. Stop joins the threads and
 * adds up their counters. The pump drives the server on the thread that calls RunUntil.
 */
#include "support/viewer_crowd.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/game_client.h"
#include "net/game_player.h"
#include "net/net_inbox.h"
#include "net/net_loop.h"
#include "net/net_message_id.h"
#include "net/net_outbox.h"
#include "net/net_reader.h"
#include "net/net_string.h"
#include "net/unique_id.h"
#include "server/qorvex_server.h"

namespace qorvex::test {

namespace {

using CrowdClock = std::chrono::steady_clock;
using asio::ip::tcp;

// A sixtieth of a second, to the nearest nanosecond.
constexpr std::chrono::nanoseconds kCrowdFrame{16'666'667};
// Shorter than a frame, so with punctual frames it is the echo, not this gap, that decides when
// the next own position goes out.
constexpr std::chrono::milliseconds kOwnPositionGap{5};
constexpr std::chrono::milliseconds kCrowdPollGap{static_cast<int>(kPollIntervalMs)};
constexpr std::size_t kCrowdReadBytes = 16 * 1024;
// One turn of the walked circle takes this many own positions.
constexpr double kCircleSteps = 240;
constexpr double kCircleRadius = 2;
// The relay load's rates: shots (20) and animation changes (18) of each playing viewer.
constexpr std::chrono::milliseconds kShotGap{500};
constexpr std::chrono::milliseconds kAnimationGap{1000};
// The position's three floats, then the direction's three, which therefore start at index 3.
constexpr int kShotFloats = 6;
constexpr int kShotUnitBytes = 3;
// Shots a viewer's sending times are kept for: 4 s of shots, longer than any copy takes.
constexpr std::size_t kShotsKept = 8;

}  // namespace

// Written by the sender's thread, read by the others: a reader takes a time only when the
// sequence number beside it names its shot before and after the read.
struct TViewerCrowd::TShotsSent {
  struct TSent {
    // UINT32_MAX marks an entry that is empty or being rewritten, so no shot may carry it as its
    // number.
    std::atomic<uint32_t> Sequence{UINT32_MAX};
    std::atomic<int64_t> Nanos{0};
  };
  std::array<TSent, kShotsKept> Sent;

  // Clears the number, writes the time, then publishes the new number, so a reader that meets a
  // half-written entry gives up. Entries are reused: shot 9 takes slot 1 and replaces shot 1.
  void Note(uint32_t Sequence, CrowdClock::time_point At) {
    TSent& Entry = Sent[Sequence % kShotsKept];
    Entry.Sequence.store(UINT32_MAX, std::memory_order_release);
    Entry.Nanos.store(At.time_since_epoch().count(), std::memory_order_release);
    Entry.Sequence.store(Sequence, std::memory_order_release);
  }
  // False when the slot holds another shot, for example when shot 1 is asked for after shot 9 was
  // noted, or when a write came between the two checks.
  bool Find(uint32_t Sequence, CrowdClock::time_point& At) const {
    const TSent& Entry = Sent[Sequence % kShotsKept];
    if (Entry.Sequence.load(std::memory_order_acquire) != Sequence) return false;
    // Acquire keeps the second check after this read. If the time read is a newer shot's, its
    // release store also makes the cleared number visible, and the check fails.
    const int64_t Nanos = Entry.Nanos.load(std::memory_order_acquire);
    if (Entry.Sequence.load(std::memory_order_acquire) != Sequence) return false;
    At = CrowdClock::time_point(CrowdClock::duration(Nanos));
    return true;
  }
};

void TViewerCrowdCounters::Merge(const TViewerCrowdCounters& Other) {
  OwnPositions.Merge(Other.OwnPositions);
  Polls.Merge(Other.Polls);
  Shots.Merge(Other.Shots);
  OthersShots.Merge(Other.OthersShots);
  MessagesSent += Other.MessagesSent;
  MessagesReceived += Other.MessagesReceived;
  LateFrames += Other.LateFrames;
  // Must come before the addition below: the other side's reason is taken only while this side has
  // no drop of its own. The order is that of merging, not of time.
  if (Dropped == 0) FirstDrop = Other.FirstDrop;
  Dropped += Other.Dropped;
  ViewersWithEchoes += Other.ViewersWithEchoes;
  ViewersWithPollAnswers += Other.ViewersWithPollAnswers;
}

// One thread's share of the viewers on a single io_context. Its handlers run one after another,
// which lets them share message_ and Counters without locks. Viewers are added before Run, and
// Counters is read after the thread was joined.
class TViewerCrowd::TThread {
 public:
  TThread(TViewerCrowd& Crowd, uint16_t Port) : crowd_(Crowd), port_(Port) {}

  // Each viewer has an allocation of its own, because handlers and timers hold references to it
  // and its address must not change.
  void Add(int Number) { viewers_.push_back(std::make_unique<TViewer>(context_, Number)); }

  // Queues the connects and the first frames, then serves handlers until a frame finds the crowd
  // stopping. The frame timers are armed again even for dropped viewers, so run() does not end
  // early when connections fail.
  void Run() {
    for (const std::unique_ptr<TViewer>& Viewer : viewers_) Connect(*Viewer);
    const CrowdClock::time_point FirstFrame = CrowdClock::now() + kCrowdFrame;
    if (crowd_.pacing_ == TCrowdPacing::Bursts) {
      nextFrame_ = FirstFrame;
      ArmFrame(frameTimer_, nextFrame_, nullptr);
    } else {
      for (const std::unique_ptr<TViewer>& Viewer : viewers_) {
        // Spreads the whole crowd, not just this thread's share, over one frame: of 4 viewers,
        // number 3 starts two quarters of a frame, about 8.3 ms, after number 1.
        Viewer->NextFrame = FirstFrame + kCrowdFrame * (Viewer->Number - 1) / crowd_.viewers_;
        ArmFrame(Viewer->FrameTimer, Viewer->NextFrame, Viewer.get());
      }
    }
    context_.run();
    // Counted after the loop has ended, when the flags no longer change.
    for (const std::unique_ptr<TViewer>& Viewer : viewers_) {
      if (Viewer->GotEcho) ++Counters.ViewersWithEchoes;
      if (Viewer->GotPollAnswer) ++Counters.ViewersWithPollAnswers;
    }
  }

  TViewerCrowdCounters Counters;

 private:
  // What a viewer knows of another player.
  struct TOtherPlayer {
    uint16_t Mode = 0;
    bool Awaiting = false;  // a poll is out
    CrowdClock::time_point SentAt;
    // Starts at the clock's epoch, so a player is due for a poll on the first frame that finds it
    // in a playing mode.
    CrowdClock::time_point NextPoll;
  };

  struct TViewer {
    TViewer(asio::io_context& Context, int InNumber)
        : Socket(Context), FrameTimer(Context), Number(InNumber) {}
    tcp::socket Socket;
    asio::steady_timer FrameTimer;     // spread pacing: its own frames
    CrowdClock::time_point NextFrame;  // spread pacing
    int Number;
    TNetInbox Inbox{TNetDirection::ToClient};
    std::vector<char> ReadBuffer = std::vector<char>(kCrowdReadBytes);
    std::string Queued;   // whole messages waiting for the write in flight
    std::string Writing;  // the write in flight
    bool Dead = false;
    bool Playing = false;
    uint16_t PlayerID = 0;
    TQorvexGamePlayer Self;     // its own position, written by the protocol's writer
    TQorvexGamePlayer Scratch;  // what the readers read of others
    double Angle = 0;
    bool AwaitingEcho = false;
    CrowdClock::time_point EchoSentAt;
    CrowdClock::time_point NextOwnPosition;
    std::unordered_map<uint16_t, TOtherPlayer> Others;
    std::deque<bool> InfoAsks;  // per message 5 out: whether it pages on to the next index
    bool GotEcho = false;
    bool GotPollAnswer = false;
    // Relay load: own shots out (sequence number, sent at), oldest first; the next shot's and
    // animation's times; the senders heard from (viewer numbers for 20, player ids for 18).
    std::deque<std::pair<uint32_t, CrowdClock::time_point>> ShotsOut;
    uint32_t NextShotSequence = 0;
    CrowdClock::time_point NextShot;
    CrowdClock::time_point NextAnimation;
    std::unordered_set<int> ShotsFrom;
    std::unordered_set<uint16_t> AnimationsFrom;
    bool Relayed = false;
  };

  // Relaxed is enough: the flag only chooses which events are counted and no other data depends on
  // its order.
  bool Measuring() const { return crowd_.measuring_.load(std::memory_order_relaxed); }

  // Ends one viewer and keeps the reason if it is the thread's first drop. While the crowd is
  // stopping, errors are expected and nothing is recorded. Closing the socket makes its pending
  // operations complete with an error; their handlers call Drop again, which returns at once
  // because Dead is set.
  void Drop(TViewer& Viewer, const char* Why) {
    if (Viewer.Dead || crowd_.stopping_.load()) return;
    Viewer.Dead = true;
    if (Counters.Dropped++ == 0) Counters.FirstDrop = "Sim" + std::to_string(Viewer.Number) + ": " + Why;
    ++crowd_.dropped_;
    std::error_code Ignored;
    Viewer.Socket.close(Ignored);
  }

  // Each viewer connects from a loopback address of its own, as real visitors come from their own
  // hosts (the server bounds how many sockets of one address may wait for admission).
  void Connect(TViewer& Viewer) {
    std::error_code Failed;
    // Viewer 1 gets Net 0 and Host 2, viewer 199 Net 0 and Host 200, viewer 200 Net 1 and Host 1.
    // Host stays within 1 to 200, and the pairs differ up to viewer 51199, where Net reaches 255.
    const auto Host = static_cast<uint8_t>(Viewer.Number % 200 + 1);
    const auto Net = static_cast<uint8_t>(Viewer.Number / 200);
    Viewer.Socket.open(tcp::v4(), Failed);
    if (!Failed) Viewer.Socket.bind(tcp::endpoint(asio::ip::address_v4({127, 1, Net, Host}), 0), Failed);
    if (Failed) return Drop(Viewer, "no address of its own");
    Viewer.Socket.async_connect(
        tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port_),
        [this, &Viewer](const std::error_code& Error) {
          if (Error) return Drop(Viewer, "connect failed");
          // Turns off the delay that gathers small writes, which would otherwise add to the
          // measured times.
          Viewer.Socket.set_option(tcp::no_delay(true));
          BeginNetMessage(message_, TNetMessageId::nmConnect);
          TStreamWriter Writer(message_);
          Writer.WriteUInt16(kNetProtocolVersion);
          TUniqueID ID;
          GenerateUniqueID(ID);
          for (const uint32_t Word : ID.Words) Writer.WriteUInt32(Word);
          Send(Viewer);
          ReadNext(Viewer);
        });
  }

  // Hands the received bytes to the inbox, handles each message it yields and starts the next
  // read, so one read is out at a time. A read may end inside a message; the loop then stops and
  // goes on after the next read. Handling can drop the viewer, hence the tests of Dead.
  void ReadNext(TViewer& Viewer) {
    Viewer.Socket.async_read_some(
        asio::buffer(Viewer.ReadBuffer), [this, &Viewer](const std::error_code& Error, std::size_t Bytes) {
          if (Error || Viewer.Dead) return Drop(Viewer, "connection ended");
          if (!Viewer.Inbox.Append(std::string_view(Viewer.ReadBuffer.data(), Bytes))) return Drop(Viewer, "inbox overflow");
          const TNetFrameContext Context(TNetDirection::ToClient);
          while (!Viewer.Dead) {
            std::optional<TNetMessage> Message = Viewer.Inbox.NextMessage(Context);
            if (!Message) break;
            if (Measuring()) ++Counters.MessagesReceived;
            Handle(Viewer, Message->Id, Message->Reader);
          }
          if (!Viewer.Dead) ReadNext(Viewer);
        });
  }

  // Sends message_ as one message.
  void Send(TViewer& Viewer) {
    if (Viewer.Dead) return;
    if (Measuring()) ++Counters.MessagesSent;
    // Copies the bytes, so message_ can be filled anew at once while this message still waits to
    // be written.
    Viewer.Queued.append(message_.Bytes());
    WriteNext(Viewer);
  }

  // Keeps one write in flight, since overlapping async_write calls on a socket may mix their
  // bytes. Messages sent meanwhile gather in Queued: while A is being written, B and C wait and
  // then leave together.
  void WriteNext(TViewer& Viewer) {
    if (!Viewer.Writing.empty() || Viewer.Queued.empty()) return;
    // Writing is empty here, so the swap also empties Queued. The buffer then stays untouched
    // until the handler clears it, as async_write reads from it.
    Viewer.Writing.swap(Viewer.Queued);
    asio::async_write(Viewer.Socket, asio::buffer(Viewer.Writing),
                      [this, &Viewer](const std::error_code& Error, std::size_t) {
                        if (Error) return Drop(Viewer, "write failed");
                        // Cleared before the call, because WriteNext takes a non-empty Writing for
                        // a write in flight.
                        Viewer.Writing.clear();
                        WriteNext(Viewer);
                      });
  }

  // Each ask adds one entry to InfoAsks and each answer takes the oldest, so this relies on
  // answers coming in the order asked.
  void AskPlayerInfo(TViewer& Viewer, uint32_t Index, bool Paging) {
    BeginNetMessage(message_, TNetMessageId::nmPlayerInfo);
    TStreamWriter(message_).WriteUInt32(Index);
    Viewer.InfoAsks.push_back(Paging);
    Send(Viewer);
  }

  // Moves the viewer on by what it receives: the connect answer leads to the login, the login
  // answer to the player list and the join request, the granted join to a respawn request, and the
  // respawn to playing. A refused step drops the viewer.
  void Handle(TViewer& Viewer, uint8_t Id, TNetReader& Reader) {
    uint16_t Status = 0;
    uint16_t PlayerID = 0;
    uint16_t Mode = 0;
    switch (static_cast<TNetMessageId>(Id)) {
      case TNetMessageId::nmPing:
        BeginNetMessage(message_, TNetMessageId::nmPong);
        return Send(Viewer);
      case TNetMessageId::nmConnect:
        if (!Reader.ReadU16(Status) || Status != 0 || !Reader.ReadU16(Viewer.PlayerID)) return Drop(Viewer, "admission (3) refused");
        return LogIn(Viewer);
      case TNetMessageId::nmLogin: {
        uint8_t NickChanged = 0;
        if (!Reader.ReadU16(Status) || Status != 0 || !Reader.ReadU8(NickChanged)) return Drop(Viewer, "login (4) refused");
        // A nick follows only when the flag is set, and it replaces the one the viewer asked for.
        if (NickChanged != 0 && !ReceiveString(Reader, kMinNickBytes, kMaxNickBytes, Viewer.Self.Nick)) {
          return Drop(Viewer, "login nick unreadable");
        }
        // Walks the player list from index 0; each answer asks for the next index until one comes
        // back negative.
        AskPlayerInfo(Viewer, 0, true);
        BeginNetMessage(message_, TNetMessageId::nmJoinMatch);
        return Send(Viewer);
      }
      case TNetMessageId::nmPlayerInfo: {
        int32_t Index = -1;
        if (!Reader.ReadI32(Index) || Viewer.InfoAsks.empty()) return Drop(Viewer, "unasked player info (5)");
        const bool Paging = Viewer.InfoAsks.front();
        // Taken off before the index is tested, so the answer that ends the walk uses up its entry
        // too and later answers still meet their own.
        Viewer.InfoAsks.pop_front();
        if (Index < 0) return;
        // An admitted player that has not logged in yet has no nick, and the record reader
        // refuses it, as the viewer's does; its 11 and 21 follow.
        if (Reader.ReadU16(PlayerID) && PlayerID != Viewer.PlayerID &&
            Viewer.Scratch.ReadMessage(Reader, static_cast<uint8_t>(TNetMessageId::nmPlayerJoined), nullptr)) {
          Viewer.Others[PlayerID].Mode = Viewer.Scratch.PlayerMode;
        }
        // Stands outside the record test, so the viewer's own record or one that cannot be read
        // does not end the walk.
        if (Paging) AskPlayerInfo(Viewer, static_cast<uint32_t>(Index) + 1, true);
        return;
      }
      case TNetMessageId::nmPlayerJoined: {
        uint32_t Index = 0;
        if (!Reader.ReadU32(Index)) return Drop(Viewer, "player joined (11) unreadable");
        // One new player needs one record, so the answer must not start a second walk.
        return AskPlayerInfo(Viewer, Index, false);
      }
      case TNetMessageId::nmPlayerLeft:
        if (!Reader.ReadU16(PlayerID)) return Drop(Viewer, "player left (10) unreadable");
        // A poll still out goes with the entry; its late answer finds no player and is ignored.
        Viewer.Others.erase(PlayerID);
        return;
      case TNetMessageId::nmPlayerMode:
        if (!Reader.ReadU16(PlayerID) || !Reader.ReadU16(Mode)) return Drop(Viewer, "player mode (21) unreadable");
        // Creates the entry when there is none, so a mode that arrives before the player's record
        // is kept.
        if (PlayerID != Viewer.PlayerID) Viewer.Others[PlayerID].Mode = Mode;
        return;
      case TNetMessageId::nmJoinMatch: {
        uint8_t Granted = 0;
        if (!Reader.ReadU8(Granted) || Granted == 0) return Drop(Viewer, "join match (23) refused");
        TQorvexGamePlayer::WriteRespawnRequest(message_, -2);
        return Send(Viewer);
      }
      case TNetMessageId::nmRespawn:
        if (!Viewer.Self.ReadMessage(Reader, Id, nullptr)) return Drop(Viewer, "respawn (17) unreadable");
        TQorvexGamePlayer::WriteModeRequest(message_, kPlayerModeTeam1);
        Send(Viewer);
        // Frame skips the viewer until this is set, so no position goes out before the respawn has
        // been read.
        Viewer.Playing = true;
        ++crowd_.playing_;
        return;
      case TNetMessageId::nmOwnPosition:
        if (!Reader.ReadU16(PlayerID) ||
            !Viewer.Scratch.ReadMessage(Reader, static_cast<uint8_t>(TNetMessageId::nmPlayerPosition), nullptr)) {
          return Drop(Viewer, "own position echo (15) unreadable");
        }
        // Measured from the clock reading of the frame that sent the position, so time spent
        // waiting in Queued is included.
        if (Viewer.AwaitingEcho && Measuring()) Counters.OwnPositions.Add(CrowdClock::now() - Viewer.EchoSentAt);
        Viewer.AwaitingEcho = false;
        Viewer.GotEcho = true;
        return;
      case TNetMessageId::nmFireWeapon:
        return HandleShot(Viewer, Reader);
      case TNetMessageId::nmPlayerAnimation: {
        uint16_t Animation = 0;
        if (!Reader.ReadU16(PlayerID) || !Reader.ReadU16(Animation)) return Drop(Viewer, "animation (18) unreadable");
        Viewer.AnimationsFrom.insert(PlayerID);
        return CheckRelayed(Viewer);
      }
      case TNetMessageId::nmPlayerPosition: {
        if (!Reader.ReadU16(PlayerID) || !Viewer.Scratch.ReadMessage(Reader, Id, nullptr)) return Drop(Viewer, "position answer (16) unreadable");
        const auto Other = Viewer.Others.find(PlayerID);
        // An answer about a player who left, or who has no poll out, has no sending time to
        // measure from.
        if (Other == Viewer.Others.end() || !Other->second.Awaiting) return;
        if (Measuring()) Counters.Polls.Add(CrowdClock::now() - Other->second.SentAt);
        Other->second.Awaiting = false;
        Viewer.GotPollAnswer = true;
        return;
      }
      default:
        return;  // the inbox consumes the rest of the message
    }
  }

  // A shot's direction carries its sender's number and sequence number (exact in a float): the
  // copy names no player. Read to its end as the viewer reads it.
  void HandleShot(TViewer& Viewer, TNetReader& Reader) {
    uint16_t Kind = 0;
    std::array<float, kShotFloats> Floats{};
    bool Read = Reader.ReadU16(Kind);
    for (float& Value : Floats) {
      bool Finite = false;
      // After the first failure nothing more is read, and a value flagged as not finite counts as
      // a failure.
      Read = Read && Reader.ReadF32(Value, Finite) && Finite;
    }
    std::array<uint8_t, kShotUnitBytes> Unit{};
    for (uint8_t& Byte : Unit) Read = Read && Reader.ReadU8(Byte);
    if (!Read) return Drop(Viewer, "shot (20) unreadable");
    // A float holds whole numbers exactly up to 16777216, which at two shots a second lasts about
    // 97 days.
    const int Sender = static_cast<int>(Floats[3]);
    const auto Sequence = static_cast<uint32_t>(Floats[4]);
    if (Sender != Viewer.Number) {
      CrowdClock::time_point SentAt;
      // The range test guards the index below, where viewer 1 uses entry 0.
      if (Measuring() && Sender >= 1 && Sender <= crowd_.viewers_ &&
          crowd_.shotsSent_[Sender - 1].Find(Sequence, SentAt)) {
        Counters.OthersShots.Add(CrowdClock::now() - SentAt);
      }
      Viewer.ShotsFrom.insert(Sender);
      return CheckRelayed(Viewer);
    }
    // Copies come back in the order sent; an older shot without its copy is forgotten.
    while (!Viewer.ShotsOut.empty() && Viewer.ShotsOut.front().first < Sequence) {
      Viewer.ShotsOut.pop_front();
    }
    // With shots 5, 6 and 7 out, the copy of 6 drops 5 above and matches here; a second copy of 6
    // finds 7 in front and is ignored.
    if (Viewer.ShotsOut.empty() || Viewer.ShotsOut.front().first != Sequence) return;
    if (Measuring()) Counters.Shots.Add(CrowdClock::now() - Viewer.ShotsOut.front().second);
    Viewer.ShotsOut.pop_front();
  }

  // Counts a viewer once, as soon as both sets hold as many senders as there are other viewers: 9
  // each in a crowd of 10. Sets keep a sender once, so repeated shots from one viewer do not help.
  void CheckRelayed(TViewer& Viewer) {
    const std::size_t Others = static_cast<std::size_t>(crowd_.viewers_ - 1);
    if (Viewer.Relayed || Viewer.ShotsFrom.size() < Others || Viewer.AnimationsFrom.size() < Others) {
      return;
    }
    Viewer.Relayed = true;
    ++crowd_.relayed_;
  }

  void SendRelays(TViewer& Viewer, CrowdClock::time_point Now) {
    if (Now >= Viewer.NextShot) {
      const uint32_t Sequence = Viewer.NextShotSequence++;
      // The direction is a label for HandleShot, not an aim: viewer 3's fifth shot goes out as (3,
      // 4, 0).
      const TVec3d Direction{static_cast<double>(Viewer.Number), static_cast<double>(Sequence), 0};
      TQorvexClient::WriteFireWeapon(message_, 1, Viewer.Self.Position, Direction, TVec3d{0, 1, 0});
      Send(Viewer);
      Viewer.ShotsOut.emplace_back(Sequence, Now);
      crowd_.shotsSent_[Viewer.Number - 1].Note(Sequence, Now);
      // Counted from this frame, not from the time that was due, so a late frame puts off later
      // shots instead of bunching them.
      Viewer.NextShot = Now + kShotGap;
    }
    if (Now >= Viewer.NextAnimation) {
      BeginNetMessage(message_, TNetMessageId::nmPlayerAnimation);
      // Raised before each write, so that two messages in a row do not carry the same animation.
      TStreamWriter(message_).WriteUInt16(++Viewer.Self.Animation);
      Send(Viewer);
      Viewer.NextAnimation = Now + kAnimationGap;
    }
  }

  void LogIn(TViewer& Viewer) {
    BeginNetMessage(message_, TNetMessageId::nmLogin);
    TStreamWriter Writer(message_);
    Writer.WriteUInt16(Viewer.PlayerID);
    // The number tells the viewers' nicks apart, and Drop reports a viewer by the same name.
    Viewer.Self.Nick = "Sim" + std::to_string(Viewer.Number);
    WriteString(message_, Viewer.Self.Nick);
    WriteString(message_, "");  // no model name
    Writer.WriteUInt16(kPlayerTypeNormal);
    Writer.WriteUInt16(kPlayerModeInLobby);
    Writer.WriteInt16(0);
    WriteString(message_, "");  // no password
    Send(Viewer);
  }

  // Runs the frames due at Next on Timer: Only's, or with none every viewer's of the thread.
  void ArmFrame(asio::steady_timer& Timer, CrowdClock::time_point& Next, TViewer* Only) {
    Timer.expires_at(Next);
    // Timer and Next are held by reference and must outlive the wait; they belong to the thread
    // object or to a viewer it owns.
    Timer.async_wait([this, &Timer, &Next, Only](const std::error_code& Error) {
      if (Error) return;
      // The thread notices a stop request here, so joining it can take about a frame.
      if (crowd_.stopping_.load()) return context_.stop();
      const CrowdClock::time_point Now = CrowdClock::now();
      // Only a delay of more than a whole frame counts as late.
      if (Now - Next > kCrowdFrame && Measuring()) ++Counters.LateFrames;
      if (Only != nullptr) {
        Frame(*Only, Now);
      } else {
        for (const std::unique_ptr<TViewer>& Viewer : viewers_) Frame(*Viewer, Now);
      }
      // Steps in whole frames from the planned time, which keeps the rhythm and skips missed
      // frames: one due at 0 ms but run at 40 ms is followed by the one at 50 ms.
      Next += kCrowdFrame;
      while (Next <= Now) Next += kCrowdFrame;
      ArmFrame(Timer, Next, Only);
    });
  }

  // One frame of one viewer: its own position, the relay load if chosen, and a poll for each
  // playing player that is due. A new own position waits for the echo of the last, so a slow
  // server lowers the rate instead of letting messages pile up.
  void Frame(TViewer& Viewer, CrowdClock::time_point Now) {
    if (Viewer.Dead || !Viewer.Playing) return;
    if (!Viewer.AwaitingEcho && Now >= Viewer.NextOwnPosition) {
      Viewer.Angle += 2 * std::numbers::pi / kCircleSteps;
      // Moves by 2 x 2 pi / 240, about 0.052, in the direction of Angle; after 240 positions the
      // steps add up to a closed circle.
      Viewer.Self.Position.x += kCircleRadius * std::cos(Viewer.Angle) * (2 * std::numbers::pi / kCircleSteps);
      Viewer.Self.Position.z += kCircleRadius * std::sin(Viewer.Angle) * (2 * std::numbers::pi / kCircleSteps);
      // In degrees, while Angle is in radians. Neither is wrapped, so it passes 360 after the
      // first turn.
      Viewer.Self.ViewDirection.y = Viewer.Angle * 180 / std::numbers::pi;
      BeginNetMessage(message_, TNetMessageId::nmOwnPosition);
      Viewer.Self.WritePosition(message_);
      Send(Viewer);
      Viewer.AwaitingEcho = true;
      Viewer.EchoSentAt = Now;
      Viewer.NextOwnPosition = Now + kOwnPositionGap;
    }
    if (crowd_.load_ == TCrowdLoad::PositionsAndRelays) SendRelays(Viewer, Now);
    for (auto& [PlayerID, Other] : Viewer.Others) {
      // One poll per player is out at a time. Awaiting ends with the answer, or with the entry
      // when the player leaves.
      if (!IsPlayingMode(Other.Mode) || Other.Awaiting || Now < Other.NextPoll) continue;
      BeginNetMessage(message_, TNetMessageId::nmPlayerPosition);
      TStreamWriter(message_).WriteUInt16(PlayerID);
      Send(Viewer);
      Other.Awaiting = true;
      Other.SentAt = Now;
      Other.NextPoll = Now + kCrowdPollGap;
    }
  }

  TViewerCrowd& crowd_;
  uint16_t port_;
  // The hint tells asio that a single thread runs this context.
  asio::io_context context_{1};
  asio::steady_timer frameTimer_{context_};
  CrowdClock::time_point nextFrame_;
  // One buffer serves all viewers of the thread: a message is built and sent within one handler,
  // before another is begun.
  TMemoryStream message_;
  std::vector<std::unique_ptr<TViewer>> viewers_;  // after context_: sockets close first
};

// Deals the viewers out in turn: with 5 on 2 threads, the first takes 1, 3 and 5, the second 2 and
// 4. Threads is the divisor and must be at least 1 when there are viewers. Nothing connects before
// Start.
TViewerCrowd::TViewerCrowd(int Viewers, int Threads, uint16_t Port, TCrowdLoad Load,
                           TCrowdPacing Pacing)
    : shotsSent_(std::make_unique<TShotsSent[]>(static_cast<std::size_t>(Viewers))),
      viewers_(Viewers),
      load_(Load),
      pacing_(Pacing) {
  for (int Index = 0; Index < Threads; ++Index) threads_.push_back(std::make_unique<TThread>(*this, Port));
  for (int Number = 0; Number < Viewers; ++Number) threads_[Number % Threads]->Add(Number + 1);
}

TViewerCrowd::~TViewerCrowd() { Stop(); }

void TViewerCrowd::Start() {
  for (const std::unique_ptr<TThread>& Thread : threads_) {
    // The reference leads to the element in threads_, not to a loop variable, and so stays valid
    // after the loop.
    running_.emplace_back([&Thread] { Thread->Run(); });
  }
}

// The joins come before the merge, because each thread writes its counters without locks. A second
// call, as from the destructor, finds no thread to join and adds up the same counters again.
TViewerCrowdCounters TViewerCrowd::Stop() {
  stopping_.store(true);
  TViewerCrowdCounters Counters;
  for (std::thread& Thread : running_) Thread.join();
  running_.clear();
  for (const std::unique_ptr<TThread>& Thread : threads_) Counters.Merge(Thread->Counters);
  return Counters;
}

void SetCrowdServerSettings(TQorvexServer& Server, const std::string& Map,
                            const std::string& Pictures, int Viewers) {
  TQorvexServerSettings& Settings = Server.Settings;
  // Port 0 asks the system for a free port, so runs side by side do not compete for one.
  Settings.ServerPort = 0;
  Settings.CurrentMap = Map;
  Settings.CurrentPictures = Pictures;
  Settings.BroadcastServer = false;
  Settings.InternetServer = false;
  // Leaves two connections beyond the players: 102 for a crowd of 100.
  Settings.MaxConnections = Viewers + 2;
  Settings.MaxPlayers = Viewers;
  Server.SetListenAddress("127.0.0.1");
}

TServerPump::TServerPump(TQorvexServer& Server)
    : server_(Server), nextTick_(CrowdClock::now() + kServerTick) {}

// Runs the server's ticks and network handlers until Done holds or Longest has passed. Done is
// asked before the clock, so a condition already met gives true even with a limit of 0. It is
// asked again on each round and should be cheap.
bool TServerPump::RunUntil(const std::function<bool()>& Done, std::chrono::milliseconds Longest) {
  const CrowdClock::time_point End = CrowdClock::now() + Longest;
  while (!Done()) {
    const CrowdClock::time_point Now = CrowdClock::now();
    if (Now >= End) return false;
    if (Now >= nextTick_) {
      server_.PingAll();
      server_.CheckConnections();
      // Steps from the time that was due, so ticks missed in a stall are made up one per round.
      // The member keeps the rhythm going from one call to the next.
      nextTick_ += kServerTick;
    }
    // Sleeps until a handler is ready (or the next tick is due), then runs every one that is.
    const CrowdClock::time_point Wake = std::min(nextTick_, End);
    // The cast cuts to whole milliseconds: with 0.4 ms left it gives 0, and without the added one
    // the loop would spin until the tick.
    WaitNetwork(std::chrono::duration_cast<std::chrono::milliseconds>(Wake - Now) +
                std::chrono::milliseconds(1));
    PollNetwork();
  }
  return true;
}

}  // namespace qorvex::test
