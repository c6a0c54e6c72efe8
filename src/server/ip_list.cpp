/*
 * Keeps the web sessions and the login attempts in two vectors that are searched linearly.
 * Requests renew sessions through Touch, pages start and end them, and Maintain has to be called
 * regularly to drop lapsed sessions and renew attempts. One counter, raised on each use or change,
 * gives both lists their order for dropping the oldest entry, so clock changes do not affect that
 * choice.
 */
#include "server/ip_list.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/local_clock.h"
#include "server/user_database.h"

namespace qorvex {

namespace {

// 32 bytes become 43 characters without padding. The buffer has room for the closing zero as well,
// so it can be returned as a C string.
std::string RandomSessionToken() {
  std::array<unsigned char, 32> Bytes{};
  randombytes_buf(Bytes.data(), Bytes.size());
  std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)> Text{};
  sodium_bin2base64(Text.data(), Text.size(), Bytes.data(), Bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return Text.data();
}

// Compares in constant time for tokens of one length, so a guess learns nothing from timing.
bool SameToken(const std::string& Left, const std::string& Right) {
  // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
  // sides.
  return Left.size() == Right.size() &&
         sodium_memcmp(Left.data(), Right.data(), Left.size()) == 0;
}

}  // namespace

TIPList::TIPList(TUserDataBase& Users) : users_(Users) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

TIPList::~TIPList() = default;

std::vector<std::unique_ptr<TRegisteredIPListEntry>>::iterator TIPList::Locate(
    const std::string& Token) {
  return std::find_if(sessions_.begin(), sessions_.end(),
                      [&Token](const std::unique_ptr<TRegisteredIPListEntry>& Session) {
                        return SameToken(Session->SessionToken, Token);
                      });
}

TRegisteredIPListEntry* TIPList::Touch(const std::string& Token, const std::string& IPText) {
  TRegisteredIPListEntry* Session = Find(Token);
  if (!Session) return nullptr;
  Session->IPText = IPText;
  Session->LastAccess = LocalNow();
  Session->LastUse = ++useCounter_;
  return Session;
}

TRegisteredIPListEntry* TIPList::Find(const std::string& Token) {
  // A request without the cookie arrives here with an empty token.
  if (Token.empty()) return nullptr;
  const auto Found = Locate(Token);
  return Found == sessions_.end() ? nullptr : Found->get();
}

TRegisteredIPListEntry& TIPList::StartSession(const std::string& IPText) {
  const size_t Rightless = static_cast<size_t>(
      std::count_if(sessions_.begin(), sessions_.end(),
                    [](const std::unique_ptr<TRegisteredIPListEntry>& Session) {
                      return Session->Rights <= 0;
                    }));
  // Makes room before adding, so at most 256 sessions without rights remain. The new session
  // counts among them until a login gives it rights.
  if (Rightless >= kMaxRightlessSessions) DropLeastRecentRightless();
  auto Session = std::make_unique<TRegisteredIPListEntry>();
  Session->IPText = IPText;
  Session->FirstSeen = Session->LastAccess = LocalNow();
  Session->SessionToken = RandomSessionToken();
  Session->FormToken = RandomSessionToken();
  Session->LastUse = ++useCounter_;
  sessions_.push_back(std::move(Session));
  // The entries are held by pointer, so this reference survives growth of the vector and ends only
  // with the session.
  return *sessions_.back();
}

void TIPList::DropLeastRecentRightless() {
  auto Oldest = sessions_.end();
  for (auto At = sessions_.begin(); At != sessions_.end(); ++At) {
    if ((*At)->Rights <= 0 && (Oldest == sessions_.end() || (*At)->LastUse < (*Oldest)->LastUse)) {
      Oldest = At;
    }
  }
  if (Oldest != sessions_.end()) sessions_.erase(Oldest);
}

// Token may refer to the text inside the session being ended, so it must not be read after the
// erase. An unknown token changes nothing.
void TIPList::EndSession(const std::string& Token) {
  const auto Found = Locate(Token);
  if (Found != sessions_.end()) sessions_.erase(Found);
}

std::vector<std::string> TIPList::EndSessionsOf(const std::string& UserName) {
  std::vector<std::string> Ended;
  std::erase_if(sessions_, [&](const std::unique_ptr<TRegisteredIPListEntry>& Session) {
    // Sessions without rights are kept even if their name matches. An address appears once for
    // each session ended, so the result can hold duplicates.
    if (Session->Rights <= 0 || Session->UserName != UserName) return false;
    Ended.push_back(Session->IPText);
    return true;
  });
  return Ended;
}

// The reference points into the vector: use it before the next call of Attempts or Maintain, which
// may move or erase entries.
TLoginAttempts& TIPList::Attempts(const std::string& IPText) {
  auto Found = std::find_if(attempts_.begin(), attempts_.end(),
                            [&IPText](const TLoginAttempts& Entry) { return Entry.IPText == IPText; });
  if (Found == attempts_.end()) {
    if (attempts_.size() >= kMaxAttemptAddresses) {
      attempts_.erase(std::min_element(
          attempts_.begin(), attempts_.end(), [](const TLoginAttempts& A, const TLoginAttempts& B) {
            return A.LastChange < B.LastChange;
          }));
    }
    attempts_.push_back({IPText, kLoginAttempts, LocalNow(), 0});
    Found = attempts_.end() - 1;
  }
  Found->LastChange = ++useCounter_;
  return *Found;
}

void TIPList::Maintain() {
  Purge();
  const double Now = LocalNow();
  for (TLoginAttempts& Entry : attempts_) {
    // An entry with 0 left whose renewal time has passed gets 4 again and is then erased below,
    // since Attempts would create the same count anew. One with 2 left stays as it is.
    if (Entry.AttemptsLeft <= 0 && Entry.RenewalTime < Now) Entry.AttemptsLeft = kLoginAttempts;
  }
  // Addresses with every attempt left hold nothing worth keeping.
  std::erase_if(attempts_,
                [](const TLoginAttempts& Entry) { return Entry.AttemptsLeft >= kLoginAttempts; });
}

void TIPList::Purge() {
  const double Oldest = LocalNow() - SessionTimeout;
  // Taken out first: SessionLost logs, and the log may reach back into this list.
  std::vector<std::unique_ptr<TRegisteredIPListEntry>> Lapsed;
  for (auto At = sessions_.begin(); At != sessions_.end();) {
    if ((*At)->LastAccess < Oldest) {
      Lapsed.push_back(std::move(*At));
      At = sessions_.erase(At);
    } else {
      ++At;
    }
  }
  for (const std::unique_ptr<TRegisteredIPListEntry>& Session : Lapsed) {
    // Only logged-in sessions have an account to tell, and its lookup may find none.
    if (Session->Rights <= 0) continue;
    if (TDataBaseEntry* User = users_.FindUser(Session->UserName)) User->SessionLost();
  }
}

// Drops everything without running SessionLost, unlike Purge.
void TIPList::Clear() {
  sessions_.clear();
  attempts_.clear();
}

}  // namespace qorvex
