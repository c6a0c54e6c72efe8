/*
 * Wraps a POSIX file descriptor as a seekable stream. The constructor opens the file and refuses
 * anything but a regular one; reads and writes then repeat their system call until the count is
 * met or no more bytes move. Failed system calls end in Fail, which builds its message from errno,
 * so nothing may change errno between the failing call and Fail.
 */
#include "core/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qorvex {

namespace {

int OpenFlags(TFileMode mode) {
  switch (mode) {
    case TFileMode::fmOpenRead: return O_RDONLY;
    case TFileMode::fmOpenReadWrite: return O_RDWR;
    case TFileMode::fmCreate: return O_RDWR | O_CREAT | O_TRUNC;
    // O_EXCL makes the open fail if the name exists, even as a dangling link.
    case TFileMode::fmCreateNew: return O_RDWR | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  do {
    // Non-blocking only while opening: opening a fifo for reading would wait for a writer.
    fd_ = ::open(fileName.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) Fail("cannot open");
  struct stat info {};
  // A constructor that throws never runs the destructor, so both failure paths below close the
  // descriptor themselves.
  if (::fstat(fd_, &info) != 0) {
    const int error = errno;
    ::close(fd_);
    // close may overwrite errno, and the message must give the fstat error.
    errno = error;
    Fail("cannot open");
  }
  // Streams seek and know their size; pipes, sockets and devices do neither reliably (a
  // fifo would block the first read forever).
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EStreamError("cannot open \"" + fileName_ + "\": not a regular file");
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

void TFileStream::Fail(const char* what) const {
  throw EStreamError(std::string(what) + " \"" + fileName_ + "\": " + std::strerror(errno));
}

// A result below count means the end of the file was reached; an interrupted call is retried.
int64_t TFileStream::Read(void* buffer, int64_t count) {
  auto* bytes = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd_, bytes + done, static_cast<size_t>(count - done));
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read");
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd_, bytes + done, static_cast<size_t>(count - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write");
    }
    if (put == 0) break;
    done += put;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = SEEK_SET;
  if (origin == TSeekOrigin::soCurrent) whence = SEEK_CUR;
  if (origin == TSeekOrigin::soEnd) whence = SEEK_END;
  const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (position < 0) Fail("cannot seek in");
  return position;
}

void TFileStream::SetSize(int64_t size) {
  const int64_t position = Position();
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail("cannot resize");
  // Shrinking to 50 with the position at 80 moves it to 50; otherwise the next write would leave a
  // gap of zeros.
  if (position > size) SetPosition(size);
}

void TFileStream::Flush() {
  if (::fsync(fd_) != 0) Fail("cannot flush");
}

}  // namespace qorvex
