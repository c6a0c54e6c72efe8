/*
 * Checks how the master server's host and port are read from, and written to, a file with one
 * tagged line. The parameterized cases try the line parser alone. The file tests cover what lies
 * around it: which line is read, what a missing file does to the caller's address, and what
 * becomes of a host that holds line breaks and tags.
 */
#include "net/master_server_address.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

struct LineCase {
  std::string Line;
  TMasterServerAddress Expected;
};

class MasterServerLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MasterServerLineTest, ReadsHostAndPort) {
  EXPECT_EQ(ParseMasterServerLine(GetParam().Line), GetParam().Expected);
}

// A port that is absent, not a number, 0 or above 65535 becomes 80, and the host is kept all the
// same. A missing address tag gives an empty host but keeps the port.
INSTANTIATE_TEST_SUITE_P(
    Lines, MasterServerLineTest,
    ::testing::Values(
        LineCase{"<Address>master.example</Address><Port>8080</Port>", {"master.example", 8080}},
        LineCase{"<Address>m</Address><Port>abc</Port>", {"m", 80}},
        LineCase{"<Port>81</Port>", {"", 81}},
        LineCase{"<Address>m</Address>", {"m", 80}},
        LineCase{"<Address>m</Address><Port>0</Port>", {"m", 80}},
        LineCase{"<Address>m</Address><Port>65536</Port>", {"m", 80}},
        LineCase{"<Address>m</Address><Port>65535</Port>", {"m", 65535}},
        LineCase{"", {"", 80}}));

TEST(MasterServerFileTest, OnlyTheFirstLineCounts) {
  TempDir Dir;
  WriteFileBytes(Dir.path() / "lobbyserver.txt",
                 "<Address>first</Address><Port>1</Port>\r\n<Address>second</Address><Port>2</Port>\r\n");
  TMasterServerAddress Address;
  ASSERT_TRUE(ReadMasterServerFile(Dir.path() / "lobbyserver.txt", Address));
  EXPECT_EQ(Address, (TMasterServerAddress{"first", 1}));
}

TEST(MasterServerFileTest, MissingFileChangesNothingAndIsNotCreated) {
  TempDir Dir;
  // Neither value is a default, so a reader that reset the address before failing would be
  // noticed.
  TMasterServerAddress Address{"kept", 99};
  EXPECT_FALSE(ReadMasterServerFile(Dir.path() / "lobbyserver.txt", Address));
  EXPECT_EQ(Address, (TMasterServerAddress{"kept", 99}));
  EXPECT_FALSE(std::filesystem::exists(Dir.path() / "lobbyserver.txt"));
}

TEST(MasterServerFileTest, WrittenLineReadsBackAndCannotRedirect) {
  TempDir Dir;
  const std::filesystem::path Path = Dir.path() / "lobbyserver.txt";
  ASSERT_TRUE(WriteMasterServerFile(Path, {"host.example", 8000}));
  EXPECT_EQ(ReadFileBytes(Path), "<Address>host.example</Address><Port>8000</Port>\r\n");
  // The carriage return and the line feed each come back as a space and the tags are gone, which
  // gives "a", two spaces and "evil". A raw line break would end the first line before the port.
  ASSERT_TRUE(WriteMasterServerFile(Path, {"a\r\n<Address>evil</Address>", 8000}));
  TMasterServerAddress Address;
  ASSERT_TRUE(ReadMasterServerFile(Path, Address));
  EXPECT_EQ(Address, (TMasterServerAddress{"a  evil", 8000}));
}

}  // namespace
}  // namespace qorvex
