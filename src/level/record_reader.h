#pragma once
// TLevelRecordReader: the reading side of every scene-node record (root_object.h has the layout).
//
// Node records carry no lengths, so a record that cannot be read to its end cannot be skipped:
// the first short read or unacceptable value fails the reader, the failure is sticky, and every
// enclosing list stops reading. LoadFromStream then reports false.
//
// The contract of a class's ReadData(TLevelRecordReader&):
//   1. call the inherited ReadData first;
//   2. return at once when Failed();
//   3. read the class's own version and Fail() on a version the class does not accept (after
//      applying whatever the class's rules say for it, such as defaults or recomputation);
//   4. read the fields in stored order. The Read overloads assign a field only when its bytes
//      were there, so a field a truncated record did not reach keeps its default. Booleans are
//      stored as one byte: any non-zero byte reads as true; write them with WriteBool.
// Counts from the file go through ReadCount/CheckCount before anything is allocated.
// The matching WriteData(TStreamWriter&) const writes the newest version of the class's part.
#include <cstdint>
#include <string>
#include <utility>

#include "core/stream.h"
#include "core/stream_reader.h"

namespace qorvex {

class TLevelRecordReader {
 public:
  // Depth is the nesting level of the node read into, counted from the top of its tree.
  explicit TLevelRecordReader(TStream& Stream, int Depth = 0) : Data_(Stream), Depth_(Depth) {}

  TStreamReader& Data() { return Data_; }
  // True once a read came up short or a class called Fail().
  bool Failed() const { return Failed_ || Data_.Overrun(); }
  void Fail() { Failed_ = true; }
  // Reads a class's version, stored at the width of Accepted (int16 or int32): true when it is
  // Accepted; another version fails the reader.
  template <class TVersion>
  bool ReadVersion(TVersion Accepted) {
    TVersion Version = 0;
    if (!Read(Version)) return false;
    if (Version == Accepted) return true;
    Fail();
    return false;
  }

  // Each reads one stored field into Field when not failed and the bytes are there; false
  // (Field untouched) otherwise.
  bool Read(int8_t& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadInt8(); });
  }
  bool Read(uint8_t& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadUInt8(); });
  }
  bool Read(int16_t& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadInt16(); });
  }
  bool Read(uint16_t& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadUInt16(); });
  }
  bool Read(int32_t& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadInt32(); });
  }
  bool Read(uint32_t& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadUInt32(); });
  }
  bool Read(float& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadSingle(); });
  }
  bool Read(double& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadDouble(); });
  }
  bool Read(bool& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadUInt8() != 0; });
  }
  // An int32-counted string; a count beyond the bytes left fails.
  bool Read(std::string& Field) {
    return ReadInto(Field, [](TStreamReader& D) { return D.ReadString(); });
  }

  // Reads an int32 count of elements of ElementSize bytes each. A negative count, or one whose
  // elements the bytes left cannot hold, fails and yields 0, as does a short read.
  int32_t ReadCount(int64_t ElementSize);
  // The same test for a count derived from stored values: false (and failed) when negative or
  // beyond the bytes left. Computed in 64 bits.
  bool CheckCount(int64_t Count, int64_t ElementSize);

  int Depth() const { return Depth_; }
  // One level deeper for a child record; fails (false) past kMaxNodeDepth.
  bool EnterChild();
  void LeaveChild() { --Depth_; }

 private:
  // Nothing is read once failed; the value is kept only when its bytes were all there.
  template <class T, class ReadValue>
  bool ReadInto(T& Field, ReadValue ReadOne) {
    if (Failed()) return false;
    auto Value = ReadOne(Data_);
    if (Failed()) return false;
    Field = std::move(Value);
    return true;
  }

  TStreamReader Data_;
  int Depth_;
  bool Failed_ = false;
};

// A Boolean field as one byte, 1 for true.
inline void WriteBool(TStreamWriter& Writer, bool Value) { Writer.WriteUInt8(Value ? 1 : 0); }

}  // namespace qorvex
