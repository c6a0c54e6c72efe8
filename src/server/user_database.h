#pragma once
// The web administration's accounts: TDataBaseEntry (one account with its login history and
// lock), TUserDataBase (the owned list, names compared exactly). Passwords are kept only as
// crypto_pwhash_str strings. Log lines go to the database's sink (LogLine until one is set).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qorvex {

class TUserDataBase;

inline constexpr size_t kMaxLoginHistory = 300;

struct TLogInEntry {
  double LoginTime = 0;
  double LogoutTime = -1;  // -1 while logged in
  std::string IPText;
};

class TDataBaseEntry {
 public:
  explicit TDataBaseEntry(TUserDataBase& Owner) : owner_(Owner) {}

  // Logged in from IPText: a history record (logout -1), last login now.
  void Login(const std::string& IPText);
  // Logs "WebAdmin: User "<name>" has logged out!", then EndLogin.
  void Logout();
  // Ends the open login without a log line: logged-in flag off, clean logout, the last history
  // record closed (one added to an empty history).
  void EndLogin();
  // A logged-in session lapsed: Logout, no clean logout, an account below rights 30 is locked
  // for 7 days with rights 10, and the note records it.
  void SessionLost();
  // Drops the oldest history records beyond kMaxLoginHistory.
  void TrimHistory();

  std::string Name;
  std::string DisplayName;
  std::string Password;  // a crypto_pwhash_str string, never the clear text
  double CreationDate = 0;
  int32_t Rights = 0;  // the administrator has 40
  double LastLogin = 0;
  bool LoggedIn = false;
  bool CleanLogout = true;
  std::vector<TLogInEntry> LoginHistory;  // at most kMaxLoginHistory, oldest first
  std::string Note;
  bool Locked = false;
  bool Enabled = true;
  double LockEnd = 0;
  int32_t SavedRights = 0;  // the rights before the lock

 private:
  TUserDataBase& owner_;  // owns this account
};

class TUserDataBase {
 public:
  using TLogSink = std::function<void(const std::string& Text)>;

  // False when an account of that name exists; else a new account created now (enabled, clean
  // logout) holding the password hash.
  bool AddUser(const std::string& Name, const std::string& DisplayName, int32_t Rights,
               const std::string& PasswordHash);
  TDataBaseEntry* FindUser(const std::string& Name);
  // Ends passed locks; with no session left, logs out logged-in accounts; trims histories.
  void Maintain(size_t SessionCount);
  void Clear() { users_.clear(); }
  size_t Count() const { return users_.size(); }

  // Where the accounts' log lines go; empty: LogLine.
  void SetLogSink(TLogSink Sink) { logSink_ = std::move(Sink); }
  void Log(const std::string& Text) const;

 private:
  std::vector<std::unique_ptr<TDataBaseEntry>> users_;
  TLogSink logSink_;
};

}  // namespace qorvex
