/*
 * Runs zlib's deflate and inflate over streams, a block at a time, so memory use does not grow
 * with the data. Writes push caller bytes through a fixed output buffer into the destination, and
 * Finish must follow the last one because the destructor discards whatever zlib still holds. Reads
 * pull source blocks through an input buffer and keep unused input for the next call. The
 * whole-buffer functions at the end drive these two classes over memory streams.
 */
#include "core/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "core/memory_stream.h"

namespace qorvex {

namespace {

constexpr size_t kBufferSize = 65536;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

// Being noreturn, it lets the int64_t overrides below consist of this call alone, without a return
// value.
[[noreturn]] void Unsupported(const char* what) { throw EStreamError(what); }

// zlib counts in uInt; never hand it more than fits.
uInt ChunkOf(int64_t count) {
  // With a 32-bit uInt, a count of 5368709120 gives 4294967295 first and 1073741825 on the next
  // round; callers must therefore loop.
  return static_cast<uInt>(std::min<int64_t>(count, std::numeric_limits<uInt>::max()));
}

}  // namespace

TZCompressionStream::TZCompressionStream(TStream& dest, int level)
    : dest_(dest), zlib_(new z_stream{}), output_(kBufferSize) {
  if (deflateInit2(zlib_, level, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    // The destructor does not run when a constructor throws, so the state is freed here.
    delete zlib_;
    throw EZlibError("zlib compression could not start");
  }
}

TZCompressionStream::~TZCompressionStream() {
  deflateEnd(zlib_);
  delete zlib_;
}

// Runs deflate until it has nothing more to hand over. A completely filled buffer means more
// output may be waiting, so the loop goes round again; spare room means all input was taken. When
// the output ended exactly at the buffer's edge, the extra round yields zero bytes and
// Z_BUF_ERROR, which is harmless, so only Z_STREAM_ERROR throws. With Z_FINISH the loop also waits
// for Z_STREAM_END, which confirms that the trailer is out.
void TZCompressionStream::Deflate(int flush) {
  int status;
  do {
    zlib_->next_out = output_.data();
    zlib_->avail_out = static_cast<uInt>(output_.size());
    status = deflate(zlib_, flush);
    if (status == Z_STREAM_ERROR) throw EZlibError("zlib compression error");
    dest_.WriteBuffer(output_.data(), static_cast<int64_t>(output_.size() - zlib_->avail_out));
  } while (zlib_->avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
}

int64_t TZCompressionStream::Write(const void* buffer, int64_t count) {
  if (finished_) throw EZlibError("write to a finished zlib stream");
  const auto* bytes = static_cast<const Bytef*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const uInt chunk = ChunkOf(count - done);
    // The cast only satisfies zlib's non-const next_in; deflate does not modify its input.
    zlib_->next_in = const_cast<Bytef*>(bytes + done);
    zlib_->avail_in = chunk;
    Deflate(Z_NO_FLUSH);
    // Deflate returns only once the input is used up, so the whole chunk counts.
    done += chunk;
  }
  totalIn_ += done;
  return done;
}

void TZCompressionStream::Finish() {
  if (finished_) return;
  zlib_->next_in = nullptr;
  zlib_->avail_in = 0;
  Deflate(Z_FINISH);
  // Set only after the trailer has been written, so an exception from the destination leaves the
  // stream unfinished.
  finished_ = true;
}

int64_t TZCompressionStream::Read(void*, int64_t) { Unsupported("a zlib compression stream cannot be read"); }

int64_t TZCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset != 0 || origin != TSeekOrigin::soCurrent) Unsupported("a zlib compression stream cannot seek");
  return totalIn_;
}

void TZCompressionStream::SetSize(int64_t) { Unsupported("a zlib compression stream cannot be resized"); }

TZDecompressionStream::TZDecompressionStream(TStream& source, int64_t inputLimit, size_t inputBlock)
    : source_(source),
      zlib_(new z_stream{}),
      input_(inputLimit < 0 ? inputBlock
                            : static_cast<size_t>(std::clamp<int64_t>(
                                  inputLimit, 1, static_cast<int64_t>(inputBlock)))),
      inputLeft_(inputLimit < 0 ? std::numeric_limits<int64_t>::max() : inputLimit) {
  if (inflateInit2(zlib_, kWindowBits) != Z_OK) {
    delete zlib_;
    throw EZlibError("zlib decompression could not start");
  }
}

TZDecompressionStream::~TZDecompressionStream() {
  inflateEnd(zlib_);
  delete zlib_;
}

int64_t TZDecompressionStream::Read(void* buffer, int64_t count) {
  auto* bytes = static_cast<Bytef*>(buffer);
  int64_t done = 0;
  while (done < count && !finished_) {
    // Refills only when zlib has used up the previous block. Blocks are fetched whole, so the
    // source may end up positioned beyond the end of the zlib stream; inputLimit bounds how far.
    if (zlib_->avail_in == 0) {
      const int64_t want = std::min<int64_t>(static_cast<int64_t>(input_.size()), inputLeft_);
      const int64_t got = want > 0 ? source_.Read(input_.data(), want) : 0;
      if (got <= 0) break;  // input ran out before the zlib stream ended
      inputLeft_ -= got;
      zlib_->next_in = input_.data();
      zlib_->avail_in = static_cast<uInt>(got);
    }
    const uInt chunk = ChunkOf(count - done);
    zlib_->next_out = bytes + done;
    zlib_->avail_out = chunk;
    const int status = inflate(zlib_, Z_NO_FLUSH);
    done += chunk - zlib_->avail_out;
    if (status == Z_STREAM_END) {
      finished_ = true;
    } else if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
               status == Z_STREAM_ERROR) {
      // Z_BUF_ERROR is deliberately not among these states: it only says that no progress was
      // possible, and the next round brings new input or ends the loop.
      throw EZlibError(std::string("damaged zlib stream") + (zlib_->msg ? std::string(": ") + zlib_->msg : ""));
    }
  }
  totalOut_ += done;
  return done;
}

int64_t TZDecompressionStream::Write(const void*, int64_t) { Unsupported("a zlib decompression stream cannot be written"); }

int64_t TZDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset != 0 || origin != TSeekOrigin::soCurrent) Unsupported("a zlib decompression stream cannot seek");
  return totalOut_;
}

void TZDecompressionStream::SetSize(int64_t) { Unsupported("a zlib decompression stream cannot be resized"); }

std::string ZCompressBytes(std::string_view data, int level) {
  TMemoryStream packed;
  TZCompressionStream deflater(packed, level);
  deflater.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  // Must come before Bytes() is taken, since until then the tail of the data and the checksum are
  // still inside zlib.
  deflater.Finish();
  return std::string(packed.Bytes());
}

bool ZDecompressBytes(std::string_view data, std::string& out, int64_t maxSize) {
  TMemoryStream packed(data);
  TZDecompressionStream inflater(packed);
  std::string result;
  char chunk[16384];
  try {
    int64_t got;
    while ((got = inflater.Read(chunk, sizeof chunk)) > 0) {
      // Tested before appending, so result never exceeds maxSize. With maxSize 20000, a first
      // chunk of 16384 leaves room for 3616 more; one byte beyond that fails.
      if (static_cast<int64_t>(result.size()) + got > maxSize) return false;
      result.append(chunk, static_cast<size_t>(got));
    }
  } catch (const EZlibError&) {
    return false;
  }
  // A Read of 0 means either the proper end or input that ran out, and only this flag tells them
  // apart. Compressed empty data passes with an empty result. As out is assigned afterwards, it
  // keeps its old value on every failure.
  if (!inflater.Finished()) return false;
  out = std::move(result);
  return true;
}

}  // namespace qorvex
