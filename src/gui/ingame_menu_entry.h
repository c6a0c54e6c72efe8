#pragma once
// Writes a map's "ingamemenus" entry as TQorvex_IngameMenuList reads it (format in
// ingame_menu_list.h): the content builder's menus, test fixtures and fuzz seeds. Raw pieces make
// the broken entries that a reader must survive.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "core/vector_math.h"

namespace qorvex {

// One menu record. Version 1 leaves out the colour; any other version than 1 and 2 writes only
// the version.
struct TIngameMenuRecord {
  int32_t Version = 2;
  int32_t MenuID = -1;
  int32_t Width = 512;
  int32_t Height = 512;
  std::string CreateScript;
  std::string RenderScript;
  std::string StateChangeScript;
  TVec4f BackgroundColor{0, 0, 0, 0};
};

class TIngameMenuEntryWriter {
 public:
  TIngameMenuEntryWriter() = default;
  TIngameMenuEntryWriter(const TIngameMenuEntryWriter&) = delete;
  TIngameMenuEntryWriter& operator=(const TIngameMenuEntryWriter&) = delete;

  // The list version and the menu count.
  TIngameMenuEntryWriter& Header(int32_t Version, int32_t Count);
  TIngameMenuEntryWriter& Record(const TIngameMenuRecord& Menu);
  TIngameMenuEntryWriter& Int32(int32_t Value);
  TIngameMenuEntryWriter& Single(float Value);
  // An int32-counted string.
  TIngameMenuEntryWriter& String(std::string_view Text);
  TIngameMenuEntryWriter& Raw(std::string_view Bytes);
  std::string Bytes() const { return std::string(stream_.Bytes()); }

 private:
  TMemoryStream stream_;
  TStreamWriter writer_{stream_};
};

// List version 1, the count of Menus, then their records.
std::string IngameMenuEntry(const std::vector<TIngameMenuRecord>& Menus);

}  // namespace qorvex
