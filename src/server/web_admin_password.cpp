/*
 * Hashes and verifies the password through libsodium and runs queued checks on a worker thread.
 * Verify adds a job under lock_; Run takes the jobs in order, checks each without the lock and
 * posts the outcome to the network loop. Destroying the worker drops the waiting jobs.
 */
#include "server/web_admin_password.h"

#include <sodium.h>

#include <stdexcept>

#include "net/net_loop.h"

namespace qorvex {

void WipeText(std::string& Text) {
  // A plain fill before clear() could be optimised away; sodium_memzero is not.
  if (!Text.empty()) sodium_memzero(Text.data(), Text.size());
  Text.clear();
}

std::string HashWebAdminPassword(const std::string& Clear) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
  char Hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(Hash, Clear.data(), Clear.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("the web administration password cannot be hashed (out of memory)");
  }
  return Hash;
}

bool IsWebAdminPasswordHash(const std::string& Hash) {
  if (Hash.empty() || Hash.size() >= crypto_pwhash_STRBYTES ||
      Hash.find('\0') != std::string::npos) {
    return false;
  }
  // Here -1 means the string is no valid hash; 1, a hash made with other limits, still passes
  // because it can be verified.
  return crypto_pwhash_str_needs_rehash(Hash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool VerifyWebAdminPassword(const std::string& Hash, const std::string& Clear) {
  return IsWebAdminPasswordHash(Hash) &&
         crypto_pwhash_str_verify(Hash.c_str(), Clear.data(), Clear.size()) == 0;
}

TWebAdminPasswordWorker::TWebAdminPasswordWorker(TCheck Check)
    : check_(std::move(Check)), thread_([this] { Run(); }) {}

TWebAdminPasswordWorker::~TWebAdminPasswordWorker() {
  {
    const std::lock_guard<std::mutex> Guard(lock_);
    stopping_ = true;
    // Wiped here because Run takes no more jobs once stopping_ is set; their Done is never called.
    for (TJob& Job : jobs_) WipeText(Job.Clear);
    jobs_.clear();
  }
  wake_.notify_one();
  thread_.join();
}

void TWebAdminPasswordWorker::Verify(std::string Hash, std::string Clear, TDone Done) {
  {
    const std::lock_guard<std::mutex> Guard(lock_);
    jobs_.push_back({std::move(Hash), std::move(Clear), std::move(Done)});
  }
  wake_.notify_one();
}

void TWebAdminPasswordWorker::Run() {
  std::unique_lock<std::mutex> Guard(lock_);
  while (true) {
    wake_.wait(Guard, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    TJob Job = std::move(jobs_.front());
    jobs_.pop_front();
    // Unlocked during the slow check, so Verify can queue another job without waiting for it.
    Guard.unlock();
    const bool Matches = check_(Job.Hash, Job.Clear);
    WipeText(Job.Clear);
    PostNetworkTask([Done = std::move(Job.Done), Matches] { Done(Matches); });
    Guard.lock();
  }
}

}  // namespace qorvex
