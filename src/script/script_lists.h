// The compiler's small containers. TQorScript_List is a growable array of pointers
// that owns nothing; its Capacity grows in steps of 32 and is recomputed after 512
// adds and deletes, while the storage under it grows geometrically, so filling a
// list (a program's instructions) stays linear in its length. TQorScript_IntegerList keeps 32-bit integers, each in a cell of
// its own that it owns, in such a list (the compiler's jump-patch lists).
#pragma once

#include <cstdint>
#include <vector>

namespace qorvex {

class TQorScript_List {
 public:
  TQorScript_List();
  virtual ~TQorScript_List() = default;

  std::uint32_t Add(void* item);
  void Delete(std::uint32_t index);
  void* Get(std::uint32_t index) const;
  void Compact();
  virtual void Clear();

  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t Count() const { return count_; }
  std::uint32_t Changes() const { return changes_; }

 private:
  void Changed();

  std::vector<void*> items_;
  std::uint32_t capacity_ = 16;
  std::uint32_t count_ = 0;
  std::uint32_t changes_ = 0;
};

class TQorScript_IntegerList {
 public:
  TQorScript_IntegerList() = default;
  TQorScript_IntegerList(const TQorScript_IntegerList&) = delete;
  TQorScript_IntegerList& operator=(const TQorScript_IntegerList&) = delete;
  ~TQorScript_IntegerList();

  std::int32_t Add(std::int32_t value);
  std::int32_t Count() const { return static_cast<std::int32_t>(cells_.Count()); }
  // -1 when index is out of range.
  std::int32_t Get(std::int32_t index) const;
  bool Delete(std::int32_t index);
  void Clear();

 private:
  std::int32_t* Cell(std::int32_t index) const;

  TQorScript_List cells_;
};

}  // namespace qorvex
