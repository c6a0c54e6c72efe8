#pragma once
// TQorSound_Streams: the sound engine's playback streams, owned, found by exact name. Removing
// a stream frees it (and its voice); a stream removed from inside one of its own calls or
// events leaves the list at once and is freed when that call returns.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "sound/stream_entry.h"

namespace qorvex {

class TQorSound_Streams {
 public:
  TQorSound_Streams() = default;
  ~TQorSound_Streams() { Clear(); }
  TQorSound_Streams(const TQorSound_Streams&) = delete;
  TQorSound_Streams& operator=(const TQorSound_Streams&) = delete;

  // A new stream whose playlist copy takes the name; nil when the name exists.
  TQorSound_StreamEntry* Add(std::string_view Name);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(streams_.size()); }
  // False when Index is out of range.
  bool Delete(int32_t Index);
  bool Remove(std::string_view Name) { return Delete(IndexOfName(Name)); }
  int32_t IndexOfName(std::string_view Name) const;
  int32_t IndexOf(const TQorSound_StreamEntry* Entry) const;
  TQorSound_StreamEntry* FindByName(std::string_view Name) const { return Get(IndexOfName(Name)); }
  TQorSound_StreamEntry* Get(int32_t Index) const;
  // The stream of that id (TQorSound_StreamEntry::Id), nil when it is gone.
  TQorSound_StreamEntry* FindById(uint64_t Id) const;

 private:
  std::vector<std::unique_ptr<TQorSound_StreamEntry>> streams_;
};

}  // namespace qorvex
