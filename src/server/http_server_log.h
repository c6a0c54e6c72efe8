#pragma once
// THTTPServerLog: one entry per complete request head, at most kMaxHTTPServerLogEntries (later
// ones are dropped). The "Cookie" line is never stored (it carries the session token) and every
// text is cut to kMaxHTTPServerLogText bytes.
#include <cstddef>
#include <string>
#include <vector>

namespace qorvex {

inline constexpr size_t kMaxHTTPServerLogEntries = 30000;
inline constexpr size_t kMaxHTTPServerLogText = 1024;

struct THTTPServerLogEntry {
  double Time = 0;
  std::string IPText;
  std::string Method;
  std::string Path;
  std::string Protocol;
  std::string Header;  // the header lines not taken out below
  std::string UserAgent;
  std::string Host;
  std::string Connection;
};

class THTTPServerLog {
 public:
  // Head: the request line and header lines. With PagesOnly a path without ".htm" (any case) is
  // not kept.
  void Add(const std::string& IPText, const std::string& Head, bool PagesOnly);
  const std::vector<THTTPServerLogEntry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<THTTPServerLogEntry> entries_;
};

}  // namespace qorvex
