#pragma once
// TIPList: the web administration's sessions and the login attempts of client addresses.
//
// A session (TRegisteredIPListEntry) is a random cookie token, not a client address: everyone
// behind one address (NAT, a proxy) must not inherit a login. Sessions start only when a page
// asks (the login page); an unknown token finds none and is never adopted. A session idle longer
// than SessionTimeout is dropped by the next Purge (so it stays valid until then); a logged-in
// one runs its account's SessionLost first. At most kMaxRightlessSessions sessions without rights
// are kept: a new one beyond drops the least recently used of them.
//
// Login attempts count per client address (so dropping the cookie does not reset them), at most
// kMaxAttemptAddresses addresses, the least recently changed dropped first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorvex {

class TUserDataBase;

inline constexpr size_t kMaxRightlessSessions = 256;
inline constexpr size_t kMaxAttemptAddresses = 4096;
inline constexpr int32_t kLoginAttempts = 4;
// 20 minutes, in days.
inline constexpr double kDefaultSessionTimeout = 20.0 / (24 * 60);

struct TRegisteredIPListEntry {
  std::string IPText;  // of the last use
  double FirstSeen = 0;
  double LastAccess = 0;
  int32_t Rights = 0;  // 0 while nobody is logged in, else the user's rights
  std::string UserName;
  std::string SessionToken;  // the cookie value: 32 random bytes, base64url
  std::string FormToken;     // the forms' hidden "csrf" field: 32 random bytes, base64url
  uint64_t LastUse = 0;      // order of use, for dropping the least recently used
};

struct TLoginAttempts {
  std::string IPText;
  int32_t AttemptsLeft = kLoginAttempts;
  double RenewalTime = 0;  // when used-up attempts are renewed
  uint64_t LastChange = 0;
};

class TIPList {
 public:
  // Users: the accounts whose lapsed sessions are logged out; outlives the list.
  explicit TIPList(TUserDataBase& Users);
  ~TIPList();
  TIPList(const TIPList&) = delete;
  TIPList& operator=(const TIPList&) = delete;

  // The session of Token renewed (last access now, IP text), or nullptr for an unknown token.
  TRegisteredIPListEntry* Touch(const std::string& Token, const std::string& IPText);
  // The session of Token, or nullptr; changes nothing.
  TRegisteredIPListEntry* Find(const std::string& Token);
  // A new session for IPText with fresh tokens.
  TRegisteredIPListEntry& StartSession(const std::string& IPText);
  void EndSession(const std::string& Token);
  // Ends every logged-in session of the account UserName; the IP texts of their last use.
  std::vector<std::string> EndSessionsOf(const std::string& UserName);

  // The attempts of IPText, created with kLoginAttempts.
  TLoginAttempts& Attempts(const std::string& IPText);

  // Purge, then renews the used-up attempts whose renewal time has passed.
  void Maintain();
  void Purge();
  void Clear();
  size_t Count() const { return sessions_.size(); }

  double SessionTimeout = kDefaultSessionTimeout;  // in days

 private:
  std::vector<std::unique_ptr<TRegisteredIPListEntry>>::iterator Locate(const std::string& Token);
  void DropLeastRecentRightless();

  TUserDataBase& users_;
  std::vector<std::unique_ptr<TRegisteredIPListEntry>> sessions_;
  std::vector<TLoginAttempts> attempts_;
  uint64_t useCounter_ = 0;
};

}  // namespace qorvex
