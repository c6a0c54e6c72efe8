#pragma once
// TRecordFieldReader and TRecordFieldWriter: the two visitors of a level class's record table.
// A class lists its stored fields once, in a template that takes either visitor, so reading
// and writing cannot drift.
//
// Stored forms: Booleans as one byte; integers and floats at their own width; strings as an
// int32 count and the bytes; vectors component by component; dynamic arrays as an int32 count
// and the elements; LowByte a byte stored as an int32.
//
// Reading follows TLevelRecordReader's contract: a field whose bytes are missing keeps its
// value. An array count that is negative, or whose elements the bytes left cannot hold, fails
// the reader before anything is allocated, and the array keeps what it held.
//
// AssignRecordFields copies the listed fields from one object to another of the same class: the
// table is walked over the source to take its fields' addresses, then over the target in the
// same order. A table used so must name members, never computed values.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/vector_math.h"
#include "level/record_reader.h"

namespace qorvex {

class TRecordFieldReader {
 public:
  explicit TRecordFieldReader(TLevelRecordReader& Reader) : Reader_(Reader) {}
  template <class T>
  void operator()(T& Field) {
    Reader_.Read(Field);
  }
  void operator()(TVec3f& V) { Components(V.x, V.y, V.z); }
  void operator()(TVec3d& V) { Components(V.x, V.y, V.z); }
  void operator()(TVec4f& V) { Components(V.x, V.y, V.z, V.w); }
  void operator()(TVec4d& V) { Components(V.x, V.y, V.z, V.w); }
  // Element records are stored without padding (vector_math.h asserts the sizes).
  template <class T>
  void operator()(std::vector<T>& Array) {
    const int32_t Count = Reader_.ReadCount(sizeof(T));
    if (Reader_.Failed()) return;
    std::vector<T> Stored(static_cast<size_t>(Count));
    for (T& Element : Stored) (*this)(Element);
    if (!Reader_.Failed()) Array = std::move(Stored);
  }
  void LowByte(uint8_t& Field) {
    int32_t Stored = 0;
    if (Reader_.Read(Stored)) Field = static_cast<uint8_t>(Stored & 0xFF);
  }

 private:
  template <class... T>
  void Components(T&... Component) {
    ((*this)(Component), ...);
  }

  TLevelRecordReader& Reader_;
};

class TRecordFieldWriter {
 public:
  explicit TRecordFieldWriter(TStreamWriter& Writer) : Writer_(Writer) {}
  void operator()(bool Field) { WriteBool(Writer_, Field); }
  void operator()(uint8_t Field) { Writer_.WriteUInt8(Field); }
  void operator()(int16_t Field) { Writer_.WriteInt16(Field); }
  void operator()(int32_t Field) { Writer_.WriteInt32(Field); }
  void operator()(float Field) { Writer_.WriteSingle(Field); }
  void operator()(double Field) { Writer_.WriteDouble(Field); }
  void operator()(const std::string& Field) { Writer_.WriteString(Field); }
  void operator()(const TVec3f& V) { Components(V.x, V.y, V.z); }
  void operator()(const TVec3d& V) { Components(V.x, V.y, V.z); }
  void operator()(const TVec4f& V) { Components(V.x, V.y, V.z, V.w); }
  void operator()(const TVec4d& V) { Components(V.x, V.y, V.z, V.w); }
  template <class T>
  void operator()(const std::vector<T>& Array) {
    Writer_.WriteInt32(static_cast<int32_t>(Array.size()));
    for (const T& Element : Array) (*this)(Element);
  }
  void LowByte(uint8_t Field) { Writer_.WriteInt32(Field); }

 private:
  template <class... T>
  void Components(T... Component) {
    ((*this)(Component), ...);
  }

  TStreamWriter& Writer_;
};

namespace record_fields_detail {

class TFieldAddresses {
 public:
  template <class T>
  void operator()(const T& Field) {
    Fields.push_back(&Field);
  }
  void LowByte(const uint8_t& Field) { Fields.push_back(&Field); }
  std::vector<const void*> Fields;
};

class TFieldAssigner {
 public:
  explicit TFieldAssigner(const std::vector<const void*>& Fields) : Fields_(Fields) {}
  template <class T>
  void operator()(T& Field) {
    Field = *static_cast<const T*>(Fields_[Next_++]);
  }
  void LowByte(uint8_t& Field) { (*this)(Field); }

 private:
  const std::vector<const void*>& Fields_;
  size_t Next_ = 0;
};

}  // namespace record_fields_detail

// VisitFields(Object, Visitor) walks the class's table, as for reading and writing.
template <class Object, class Visit>
void AssignRecordFields(Object& Target, const Object& Source, Visit&& VisitFields) {
  record_fields_detail::TFieldAddresses SourceFields;
  VisitFields(Source, SourceFields);
  record_fields_detail::TFieldAssigner Assigner(SourceFields.Fields);
  VisitFields(Target, Assigner);
}

}  // namespace qorvex
