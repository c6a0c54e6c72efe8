/*
 * Pins down which texts IsConnectableHost takes as an address or host name and which it refuses,
 * with cases on both sides of each length limit: a label of 63 or 64 characters, a whole name of
 * 253 or 254.
 */
#include "net/host_name.h"

#include <gtest/gtest.h>

#include <string>

namespace qorvex {
namespace {

// Labels of 63 letters joined by dots up to Bytes in all.
std::string LongHostName(std::size_t Bytes) {
  std::string Name;
  while (Name.size() < Bytes) Name += (Name.empty() ? "" : ".") + std::string(63, 'a');
  // Whole labels overshoot, so the cut sets the length: for 253, four labels make 4 * 63 + 3 = 255
  // and the last keeps 61 letters.
  return Name.substr(0, Bytes);
}

TEST(HostName, AddressesAndHostNamesAreConnectable) {
  for (const std::string& Host :
       {std::string("127.0.0.1"), std::string("::1"), std::string("fe80::1%1"),
        std::string("localhost"), std::string("gallery-3.example.org."),
        std::string("_srv.Example9.org"), std::string(63, 'x') + ".org", LongHostName(253)}) {
    EXPECT_TRUE(IsConnectableHost(Host)) << Host;
  }
}

TEST(HostName, OtherTextsAreRefused) {
  for (const std::string& Host :
       {std::string(""), std::string("."), std::string("a..b"), std::string("-a.org"),
        std::string("a-.org"), std::string("a b"), std::string("a/b"), std::string("[::1]"),
        std::string("host:16784"), std::string("caf\xe9.org"), std::string("a\0b", 3),
        std::string(64, 'x') + ".org", LongHostName(254)}) {
    EXPECT_FALSE(IsConnectableHost(Host)) << Host;
  }
}

}  // namespace
}  // namespace qorvex
