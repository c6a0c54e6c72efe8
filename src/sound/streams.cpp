/*
 * Owns the streams in one vector in the order they were added and finds them by linear search over
 * name, pointer or id. A failed search gives -1, which Get and Delete reject as out of range, so
 * the lookups by name chain without a check of their own.
 */
#include "sound/streams.h"

namespace qorvex {

TQorSound_StreamEntry* TQorSound_Streams::Add(std::string_view Name) {
  if (IndexOfName(Name) >= 0) return nullptr;
  auto stream = std::make_unique<TQorSound_StreamEntry>();
  stream->Playlist->Name = Name;
  streams_.push_back(std::move(stream));
  return streams_.back().get();
}

void TQorSound_Streams::Clear() {
  while (!streams_.empty()) Delete(Count() - 1);
}

bool TQorSound_Streams::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) return false;
  std::unique_ptr<TQorSound_StreamEntry> stream = std::move(streams_[static_cast<size_t>(Index)]);
  // The slot goes before Dispose runs, so whatever freeing the stream sets off already sees a list
  // without it.
  streams_.erase(streams_.begin() + Index);
  TQorSound_StreamEntry::Dispose(std::move(stream));
  return true;
}

int32_t TQorSound_Streams::IndexOfName(std::string_view Name) const {
  for (size_t i = 0; i < streams_.size(); ++i) {
    if (streams_[i]->GetName() == Name) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t TQorSound_Streams::IndexOf(const TQorSound_StreamEntry* Entry) const {
  for (size_t i = 0; i < streams_.size(); ++i) {
    if (streams_[i].get() == Entry) return static_cast<int32_t>(i);
  }
  return -1;
}

TQorSound_StreamEntry* TQorSound_Streams::Get(int32_t Index) const {
  return Index >= 0 && Index < Count() ? streams_[static_cast<size_t>(Index)].get() : nullptr;
}

TQorSound_StreamEntry* TQorSound_Streams::FindById(uint64_t Id) const {
  for (const auto& stream : streams_) {
    if (stream->Id() == Id) return stream.get();
  }
  return nullptr;
}

}  // namespace qorvex
