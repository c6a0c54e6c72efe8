#pragma once
// Master-server replies as the tests, the fuzz seeds and the benchmark build them: a status line
// and headers, then the statistics and the numbered entries of a server list, the news or the
// shout box.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex::test {

inline constexpr std::string_view kMasterReplyHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";

inline std::string MasterReplyEntry(std::string_view Kind, std::size_t Index,
                                    const std::string& Body) {
  const std::string Number = std::to_string(Index);
  return "<" + std::string(Kind) + " " + Number + ">" + Body + "</" + std::string(Kind) + " " +
         Number + ">";
}

// A server entry named "Server <Index>" whose password value is Password.
inline std::string MasterServerEntry(std::size_t Index, std::string_view Password = "0") {
  const std::string Number = std::to_string(Index);
  return MasterReplyEntry("ServerData", Index,
                          "<ServerName>Server " + Number + "</ServerName><ServerAddress>10.0.0." +
                              Number +
                              "</ServerAddress><ServerPort>16784</ServerPort>"
                              "<CurrentMap>Demo.qmp</CurrentMap><CurrentGallery>Demo.qgl"
                              "</CurrentGallery><Password>" +
                              std::string(Password) + "</Password>");
}

inline std::string MasterNewsEntry(std::size_t Index) {
  const std::string Number = std::to_string(Index);
  return MasterReplyEntry("NewsData", Index,
                          "<NewsDate>2008-01-0" + Number + "</NewsDate><NewsTitle>Title " + Number +
                              "</NewsTitle><NewsText>Text " + Number + "</NewsText>");
}

inline std::string MasterShoutEntry(std::size_t Index, std::string_view ID) {
  return MasterReplyEntry("ShoutData", Index,
                          "<ShoutID>" + std::string(ID) +
                              "</ShoutID><ShoutDate>2008-01-02"
                              "</ShoutDate><ShoutUser>User " +
                              std::string(ID) +
                              "</ShoutUser>"
                              "<ShoutText>Line " +
                              std::string(ID) + "</ShoutText>");
}

// The head, the statistics value and the entries.
inline std::string MasterReply(std::string_view Statistics, const std::vector<std::string>& Entries,
                               std::string_view Before = {}) {
  std::string Reply = std::string(kMasterReplyHead) + std::string(Before) + "<Statistics>" +
                      std::string(Statistics) + "</Statistics>";
  for (const std::string& Entry : Entries) Reply += Entry;
  return Reply;
}

// A reported server as the tests record it: "server Name|Address|Port|Map|Gallery|0 or 1".
inline std::string MasterServerEvent(const std::string& Name, const std::string& Address,
                                     const std::string& Port, const std::string& Map,
                                     const std::string& Gallery, bool HasPassword) {
  return "server " + Name + "|" + Address + "|" + Port + "|" + Map + "|" + Gallery + "|" +
         (HasPassword ? "1" : "0");
}

// The record of MasterServerEntry(Index).
inline std::string MasterServerEntryEvent(std::size_t Index, bool HasPassword = false) {
  const std::string Number = std::to_string(Index);
  return MasterServerEvent("Server " + Number, "10.0.0." + Number, "16784", "Demo.qmp", "Demo.qgl",
                           HasPassword);
}

// A server list of at least Bytes bytes, all its entries announced.
inline std::string MasterServerListOfSize(std::size_t Bytes) {
  std::vector<std::string> Entries;
  std::size_t Total = 0;
  while (Total < Bytes) {
    Entries.push_back(MasterServerEntry(Entries.size()));
    Total += Entries.back().size();
  }
  return MasterReply(std::to_string(Entries.size()), Entries);
}

}  // namespace qorvex::test
