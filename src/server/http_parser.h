#pragma once
// THTTPParser: cuts the requests out of one connection's received bytes, without a socket. Feed
// it with Append and take each complete request with Next; Next is called again only once the
// previous answer is written, so requests are answered in order.
//
// Bounds: a head (up to and with the first CR LF CR LF) holds at most 5000 bytes, however it
// arrives, and a POST body at most 65536 bytes, so while a request is incomplete the parser holds
// at most kMaxHTTPHeadBytes + kMaxHTTPBodyBytes bytes. A refusal ends the connection: the parser
// then ignores everything after it.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qorvex {

inline constexpr size_t kMaxHTTPHeadBytes = 5000;
inline constexpr size_t kMaxHTTPBodyBytes = 65536;

struct THTTPHeaderField {
  std::string Name;   // as sent
  std::string Value;  // blanks around it removed
};

struct THTTPRequest {
  std::string Method;  // "GET", "HEAD" or "POST"
  // The path without one leading "/", every "%20" a blank, the query kept ("map.html?Gallery").
  std::string Page;
  std::string Head;  // the request line and header lines, with the closing CR LF CR LF
  std::vector<THTTPHeaderField> Fields;
  std::string PostedData;
  bool CloseAfter = false;  // "Connection: close"

  // The value of the first header line named Name (any case); empty when there is none.
  std::string Field(std::string_view Name) const;
};

// A request that is not answered by a page: the answer (type text/plain), or none, and then the
// connection closes.
struct THTTPRefusal {
  int Status = 0;  // 0: close without answer
  std::string Body;
};

// NeedMore (std::monostate): the buffer holds no complete request yet.
using THTTPParseStep = std::variant<std::monostate, THTTPRequest, THTTPRefusal>;

class THTTPParser {
 public:
  void Append(std::string_view Bytes);
  THTTPParseStep Next();
  // Bytes received and not yet consumed.
  size_t Buffered() const { return buffer_.size(); }
  bool Refused() const { return refused_; }

 private:
  THTTPRefusal Refuse(int Status, std::string Body);

  std::string buffer_;
  bool refused_ = false;
};

}  // namespace qorvex
