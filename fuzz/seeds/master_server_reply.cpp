// Writes the seeds of fuzz_master_server_reply: a server list, news and shout box data as the
// tests build them, each whole and in small pieces, and replies that stop short.
#include <string>
#include <vector>

#include "../../tests/support/master_server_replies.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::master_server_reply {

int Main(int argc, char** argv) {
  using namespace qorvex;
  const std::vector<std::string> Replies = {
      test::MasterReply("3", {test::MasterServerEntry(0), test::MasterServerEntry(1, "1"),
                              test::MasterServerEntry(2)}),
      test::MasterReply("abc", {test::MasterNewsEntry(0), test::MasterNewsEntry(1)}),
      test::MasterReply("2", {test::MasterShoutEntry(0, "7"), test::MasterShoutEntry(1, "x")},
                        "<UpdateAfter>2008-01-02 10:11:12</UpdateAfter>"),
      test::MasterReply("4", {test::MasterServerEntry(0)}) + "<ServerData 1><ServerName>A",
  };
  std::vector<std::string> Seeds;
  for (const std::string& Reply : Replies) {
    Seeds.push_back(std::string(1, '\0') + Reply);            // whole
    Seeds.push_back(std::string("\x02\x01\x07", 3) + Reply);  // pieces of 1 and 7 bytes
  }
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::master_server_reply
