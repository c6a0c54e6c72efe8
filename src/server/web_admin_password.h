#pragma once
// The web administration's password: stored only as a crypto_pwhash_str string (argon2id at the
// interactive limits), checked in constant time by crypto_pwhash_str_verify. A check costs tens
// of milliseconds and 64 MiB, so TWebAdminPasswordWorker runs the checks on one thread of its own
// and posts each result back to the network loop; the loop never waits for one.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qorvex {

// Overwrites a secret's bytes before emptying it, so no copy stays in freed memory.
void WipeText(std::string& Text);
// Raises std::runtime_error when libsodium cannot hash (out of memory).
std::string HashWebAdminPassword(const std::string& Clear);
// Whether Hash is a password hash string libsodium can verify.
bool IsWebAdminPasswordHash(const std::string& Hash);
// crypto_pwhash_str_verify; false for anything but a matching hash string.
bool VerifyWebAdminPassword(const std::string& Hash, const std::string& Clear);

class TWebAdminPasswordWorker {
 public:
  using TCheck = std::function<bool(const std::string& Hash, const std::string& Clear)>;
  using TDone = std::function<void(bool Matches)>;

  // Check runs on the worker thread (VerifyWebAdminPassword unless a test gives another).
  explicit TWebAdminPasswordWorker(TCheck Check = VerifyWebAdminPassword);
  // Finishes the check running now, drops the waiting ones and joins the thread.
  ~TWebAdminPasswordWorker();
  TWebAdminPasswordWorker(const TWebAdminPasswordWorker&) = delete;
  TWebAdminPasswordWorker& operator=(const TWebAdminPasswordWorker&) = delete;

  // Queues a check; Done runs on the network loop with its result. The clear text is wiped once
  // checked.
  void Verify(std::string Hash, std::string Clear, TDone Done);

 private:
  struct TJob {
    std::string Hash;
    std::string Clear;
    TDone Done;
  };
  void Run();

  TCheck check_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<TJob> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace qorvex
