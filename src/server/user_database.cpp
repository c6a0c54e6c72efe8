/*
 * Tracks the logins of accounts, closes them on logout or a lapsed session, and locks and later
 * unlocks accounts. Login appends an open history record, and EndLogin closes the last one in the
 * list. SessionLost sets the lock and Maintain lifts it, so a lock whose time has passed stays in
 * force until Maintain is next called.
 */
#include "server/user_database.h"

#include <fmt/format.h>

#include "core/local_clock.h"
#include "core/log_line.h"
#include "script/date_time.h"

namespace qorvex {

namespace {

constexpr double kLockDays = 7;
constexpr int32_t kLockedRights = 10;
// Accounts below these rights are locked when their session lapses.
constexpr int32_t kLockBelowRights = 30;

}  // namespace

void TDataBaseEntry::Login(const std::string& IPText) {
  const double Now = LocalNow();
  LoggedIn = true;
  LoginHistory.push_back({Now, -1, IPText});
  LastLogin = Now;
  TrimHistory();
}

void TDataBaseEntry::Logout() {
  owner_.Log("WebAdmin: User \"" + Name + "\" has logged out!");
  EndLogin();
}

void TDataBaseEntry::EndLogin() {
  LoggedIn = false;
  CleanLogout = true;
  // Gives back() a record to close when there was no login; its login time stays 0.
  if (LoginHistory.empty()) LoginHistory.push_back({});
  LoginHistory.back().LogoutTime = LocalNow();
}

void TDataBaseEntry::SessionLost() {
  Logout();
  // Has to follow Logout, which marks the logout as clean.
  CleanLogout = false;
  const double Now = LocalNow();
  if (Rights < kLockBelowRights) {
    // A second lapse during a lock must not save the lowered rights: an account that had 20 keeps
    // 20 saved while its rights are 10, and only LockEnd moves on to seven days from now.
    if (!Locked) SavedRights = Rights;
    Locked = true;
    Enabled = false;
    Rights = kLockedRights;
    LockEnd = Now + kLockDays;
  }
  const system_unit::TDecodedDate Date = system_unit::DecodeDateFully(Now);
  const system_unit::TDecodedTime Time = system_unit::DecodeTime(Now);
  Note += fmt::format(" Nicht ausgeloggt ({:02}.{:02} {:02}:{:02})", Date.Day, Date.Month,
                      Time.Hour, Time.Min);
}

void TDataBaseEntry::TrimHistory() {
  if (LoginHistory.size() > kMaxLoginHistory) {
    LoginHistory.erase(LoginHistory.begin(),
                       LoginHistory.end() - static_cast<std::ptrdiff_t>(kMaxLoginHistory));
  }
}

bool TUserDataBase::AddUser(const std::string& Name, const std::string& DisplayName,
                            int32_t Rights, const std::string& PasswordHash) {
  if (FindUser(Name)) return false;
  auto User = std::make_unique<TDataBaseEntry>(*this);
  User->Name = Name;
  User->DisplayName = DisplayName;
  User->Rights = Rights;
  User->Password = PasswordHash;
  User->CreationDate = LocalNow();
  // The list holds pointers, so one returned by FindUser stays valid when later accounts make the
  // vector grow.
  users_.push_back(std::move(User));
  return true;
}

TDataBaseEntry* TUserDataBase::FindUser(const std::string& Name) {
  for (const std::unique_ptr<TDataBaseEntry>& User : users_) {
    if (User->Name == Name) return User.get();
  }
  return nullptr;
}

void TUserDataBase::Maintain(size_t SessionCount) {
  const double Now = LocalNow();
  for (const std::unique_ptr<TDataBaseEntry>& User : users_) {
    if (User->Locked && User->LockEnd < Now) {
      User->Locked = false;
      User->Enabled = true;
      User->Rights = User->SavedRights;
    }
    if (SessionCount == 0 && User->LoggedIn) User->Logout();
    User->TrimHistory();
  }
}

void TUserDataBase::Log(const std::string& Text) const {
  if (logSink_) {
    logSink_(Text);
  } else {
    LogLine(Text);
  }
}

}  // namespace qorvex
