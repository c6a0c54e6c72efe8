/*
 * Turns what a game client does into plain text that tests can compare. The constructor sets the
 * client's event callbacks, and each appends one line to Events through Add, so the lines stand in
 * the order the client raised them. Feed hands a message to the client without a socket, and in
 * socket-free mode what the client sends lands in Sent. Names and numbers are written out while
 * the callback runs, so a line stays valid after the player it tells of is gone.
 */
#pragma once
// TGameClientTrace: a game client whose 24 events are recorded as text lines ("connected",
// "error 9 0", "list 7 Alice joined", "chat Bob: hi", ...) and, in socket-free mode, whose sends
// are recorded as whole messages instead of going to a socket. Unit tests feed it messages with
// Feed; the fuzz target compares traces.
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "net/game_client.h"
#include "net/net_reader.h"
#include "net/unique_id.h"

namespace qorvex::test {

// The callbacks capture this object's address, so a trace must stay where it was constructed: a
// copied or moved client would go on writing to the old one.
class TGameClientTrace {
 public:
  // SocketFree: sends go to Sent and the client counts as connected.
  explicit TGameClientTrace(bool SocketFree = true) {
    // The view is copied into a string of its own, one entry per message, so Sent does not depend
    // on the client's send buffer.
    if (SocketFree) Client.SetSendSinkForTests([this](std::string_view M) { Sent.emplace_back(M); });
    TQorvexClient& C = Client;
    C.OnConnected = [this](TQorvexClient&) { Add("connected"); };
    C.OnLoggedIn = [this](TQorvexClient&) { Add("logged in"); };
    C.OnConnecting = [this](TQorvexClient&) { Add("connecting"); };
    C.OnError = [this](TQorvexClient&, int Code, int Value) {
      Add(fmt::format("error {} {}", Code, Value));
    };
    C.OnDisconnected = [this](TQorvexClient&) { Add("disconnected"); };
    C.OnPlayerListChanged = [this](TQorvexClient&, uint16_t ID, const std::string& Nick,
                                   bool Joined) {
      Add(fmt::format("list {} {} {}", ID, Nick, Joined ? "joined" : "left"));
    };
    C.OnChat = [this](TQorvexClient&, const std::string& Text, TQorvexGamePlayer& Player) {
      Add(fmt::format("chat {}: {}", Player.Nick, Text));
    };
    C.OnNickChanged = [this](TQorvexClient&, const std::string& Old, const std::string& New,
                             bool Own) {
      // The suffix brings its own space: a change of the client's own nick from Al to Bo reads
      // "nick Al -> Bo own", another player's ends after "Bo".
      Add(fmt::format("nick {} -> {}{}", Old, New, Own ? " own" : ""));
    };
    C.OnTypeChanged = [this](TQorvexClient&, uint16_t Type) { Add(fmt::format("type {}", Type)); };
    C.OnModeChanged = [this](TQorvexClient&, uint16_t ID, uint16_t Mode) {
      Add(fmt::format("mode {} {}", ID, Mode));
    };
    C.OnServerSettings = [this](TQorvexClient&) { Add("settings"); };
    C.OnPlayerMoved = [this](TQorvexClient&, TQorvexGamePlayer& Player, bool Respawned) {
      Add(fmt::format("moved {} {} {} {}{}", Player.PlayerID, Player.Position.x,
                      Player.Position.y, Player.Position.z, Respawned ? " respawned" : ""));
    };
    C.OnFireWeapon = [this](TQorvexClient&, uint16_t Kind, const TVec3d& P, const TVec3d& D,
                            const TVec3d& N) {
      // P and D are written with as many digits as they need to read back unchanged, but N with
      // three decimals: 0.70710678 becomes 0.707, so smaller differences in N do not show in a
      // trace.
      Add(fmt::format("fire {} {} {} {} {} {} {} {:.3f} {:.3f} {:.3f}", Kind, P.x, P.y, P.z, D.x,
                      D.y, D.z, N.x, N.y, N.z));
    };
    C.OnWeaponChanged = [this](TQorvexClient&, TQorvexGamePlayer& Player, int16_t Weapon) {
      Add(fmt::format("weapon {} {}", Player.PlayerID, Weapon));
    };
    C.OnJoinReply = [this](TQorvexClient&, bool Granted) {
      Add(fmt::format("join {}", Granted ? "granted" : "refused"));
    };
    C.OnMapChangeNow = [this](TQorvexClient&) { Add("map change now"); };
    C.OnNewMap = [this](TQorvexClient&) { Add("new map"); };
    C.OnMapChangeAnnounced = [this](TQorvexClient&, const std::string& Map, uint32_t Seconds) {
      Add(fmt::format("announced {} {}", Map, Seconds));
    };
    C.OnLANServerFound = [this](TQorvexClient&, const std::string& Name,
                                const std::string& Address, const std::string& Port) {
      Add(fmt::format("lan {} {} {}", Name, Address, Port));
    };
    C.OnMenuState = [this](TQorvexClient&, int Kind, int32_t MenuID, int32_t First,
                           int32_t Second, int32_t Third) {
      Add(fmt::format("menu {} {} {} {} {}", Kind, MenuID, First, Second, Third));
    };
    C.OnMapListEntry = [this](TQorvexClient&, const std::string& FileName,
                              const std::string& Name) {
      Add(fmt::format("map entry {} {}", FileName, Name));
    };
    C.OnGalleryListEntry = [this](TQorvexClient&, const std::string& FileName,
                                  const std::string& Name) {
      Add(fmt::format("gallery entry {} {}", FileName, Name));
    };
    C.OnBannedID = [this](TQorvexClient&, const TUniqueID& ID, double Date) {
      Add(fmt::format("banned {} {}", UniqueIDToText(ID), Date));
    };
    C.OnLANSearchFinished = [this](TQorvexClient&) { Add("lan finished"); };
  }

  // Applies one whole message (id first).
  void Feed(std::string_view Message) {
    // An empty message has no id, and substr(1) would throw on it.
    if (Message.empty()) return;
    TNetReader Reader(Message.substr(1));
    // The cast gives an id from 0 to 255 even where char is signed: the byte 0x9C is 156, not
    // -100. The reader starts after it, at the message's fields.
    Client.HandleMessage(static_cast<uint8_t>(Message[0]), Reader);
  }

  void Add(std::string Line) { Events.push_back(std::move(Line)); }

  TQorvexClient Client;
  std::vector<std::string> Events;
  // Stays empty when the trace was made with SocketFree false, since only the send sink fills it.
  std::vector<std::string> Sent;
};

}  // namespace qorvex::test
