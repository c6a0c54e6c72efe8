// Writes the seeds of fuzz_http_parser: no cut, then requests of each kind the parser tells
// apart, alone and one after the other, cut in two places.
#include <string>
#include <vector>

#include "seed_files.h"

namespace qorvex::fuzz_seeds::http_parser {

int Main(int argc, char** argv) {
  const std::vector<std::string> kRequests = {
      "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: session=abc\r\n\r\n",
      "GET /a%20b.html?x=1 HTTP/1.1\r\nConnection: close\r\n\r\n",
      "HEAD / HTTP/1.1\r\n\r\n",
      "\r\n\r\nPOST /login.html HTTP/1.1\r\ncontent-length: 7\r\n\r\na=1&b=2",
      "POST /x.html HTTP/1.1\r\nContent-Length: 70000\r\n\r\n",
      "POST /x.html HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
      "PUT /x HTTP/1.1\r\n\r\n",
      "GET\r\n\r\n",
  };
  std::vector<std::string> Seeds;
  std::string All;
  for (const std::string& Request : kRequests) {
    Seeds.push_back(std::string(1, '\0') + Request);
    All += Request;
  }
  // Two cuts: at byte 5 and at byte 40.
  Seeds.push_back(std::string("\x02\x05\x00\x28\x00", 5) + All);
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::http_parser
