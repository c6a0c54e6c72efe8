// TLevel_PortalList: an ordered list of portals.
//
// Ownership is fixed when the list is made. The level's list owns the portals it creates (Add,
// LoadFromStream) and frees them when it is cleared or destroyed; a room's list only refers to
// portals owned elsewhere (AddRef) and frees nothing, whatever Clear is asked, so no portal can
// be freed twice. A referring list cannot create portals. Names compare byte for byte.
//
// Stream form (little-endian): int16 list version (1) | int32 count | count portal records
// (portal.h). Another version, or a version word cut short, is a list without portals. Reading
// stops at the end of the data, so a count larger than the records present creates no portals
// for the missing ones; a record that is present but cut short or of another version still gives
// its portal. A portal whose record supplied no name is named UniqueName("Portal").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_object.h"
#include "core/stream.h"
#include "core/tobject.h"
#include "level/portal.h"

namespace qorvex {

enum class TPortalOwnership { Owning, Referring };

class TLevel_PortalList : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TLevel_PortalList", nullptr)

 public:
  // List version that LoadFromStream accepts and SaveToStream writes.
  static constexpr int16_t kListVersion = 1;

  explicit TLevel_PortalList(TPortalOwnership Ownership) : ownership_(Ownership) {}
  ~TLevel_PortalList() override = default;
  TLevel_PortalList(const TLevel_PortalList&) = delete;
  TLevel_PortalList& operator=(const TLevel_PortalList&) = delete;

  bool OwnsPortals() const { return ownership_ == TPortalOwnership::Owning; }

  // Appends a new default portal named UniqueName("Portal"); nil on a referring list.
  TLevel_Portal* Add();
  // Appends a reference to a portal owned elsewhere (no duplicate check).
  void AddRef(TLevel_Portal* Portal);
  // Empties the list. The portals an owning list created are freed: they have no other owner,
  // so FreePortals false would only lose them. A referring list frees nothing.
  void Clear(bool FreePortals);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The portals in list order.
  const std::vector<TLevel_Portal*>& Items() const { return items_; }
  // Nil outside 0..Count-1.
  TLevel_Portal* GetByIndex(int32_t Index) const;
  // The first portal whose Name equals Name exactly; nil / -1 when none.
  TLevel_Portal* GetByName(std::string_view Name) const;
  int32_t IndexOfName(std::string_view Name) const;
  // Base followed by the smallest decimal number n >= 1 that no portal of the list is named.
  std::string UniqueName(std::string_view Base) const;

  // Replaces the content by the list in Stream (owning lists only; a referring list stays
  // empty). Costs time linear in the bytes read.
  void LoadFromStream(TStream& Stream);
  // Writes the list version, the count and a version-2 record per portal.
  void SaveToStream(TStream& Stream) const;

 private:
  // Appends a portal this (owning) list takes over.
  TLevel_Portal* Adopt(std::unique_ptr<TLevel_Portal> Portal);

  TPortalOwnership ownership_;
  std::vector<TLevel_Portal*> items_;
  // The portals this list created, in no particular order; empty for a referring list.
  std::vector<std::unique_ptr<TLevel_Portal>> owned_;
};

}  // namespace qorvex
