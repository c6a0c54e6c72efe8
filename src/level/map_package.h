#pragma once
// The entries of a map package (".qMp"). Every entry is a folder holding a file "DATA"; the
// path-node folder holds the route table as a second file "Table"; a room's lightmaps are the
// folder "LIGHTMAPS\" followed by the room's name. A missing folder, or one without the file,
// means the entry is absent, except for "mapinfo" and "mapdata": those two are looked up
// without a check, so a package lacking the folder reads the file of that name in its root.
// Names compare byte for byte.
#include <string>
#include <string_view>

#include "core/memory_stream.h"

namespace qorvex {

class TFileEngine;
class TFileListEntry;
class TMemoryStream;

inline constexpr std::string_view kMapInfoEntry = "mapinfo";
inline constexpr std::string_view kMapDataEntry = "mapdata";
inline constexpr std::string_view kLightmapsEntryPrefix = "LIGHTMAPS\\";
inline constexpr std::string_view kPathNodesEntry = "pathnodes";
inline constexpr std::string_view kPortalsEntry = "portals";
inline constexpr std::string_view kScriptTreeEntry = "scripttree";
inline constexpr std::string_view kIngameMenusEntry = "ingamemenus";
inline constexpr std::string_view kLevelPreviewEntry = "levelpreview";
// The files inside an entry's folder.
inline constexpr std::string_view kEntryDataFile = "DATA";
inline constexpr std::string_view kPathNodeTableFile = "Table";

// The file FileName of the entry Entry ("\"-separated folder path from the root); nil when the
// entry is absent. "mapinfo" and "mapdata" fall back to the root when their folder is missing.
TFileListEntry* FindMapEntryFile(const TFileEngine& Package, std::string_view Entry,
                                 std::string_view FileName = kEntryDataFile);

// The content of File appended to Dest, which is then rewound. Content that cannot be extracted
// whole (cut short, a damaged zlib stream, an I/O error) raises EStreamError naming the entry;
// Dest then holds what could be read.
void ExtractMapEntry(const TFileListEntry& File, TMemoryStream& Dest);

}  // namespace qorvex
