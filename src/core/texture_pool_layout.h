#pragma once
// The file and folder names inside texture-pool and gallery packages, shared by the pool reader,
// the gallery reader and the gallery writer (names are case-sensitive):
//   ENTRYNAME                the pool's display name
//   textures\<name>\         one folder per texture or picture
//     DATA                   the picture
//     EXTENSION              first line: the picture's file extension with its dot
//     IMAGEDIMENSION         galleries: int32 width, int32 height before scaling
//     DESCRIPTION            galleries: the picture's comment
//     <file>.EXTENSION       the extension of a sub-texture file
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/resource_names.h"

namespace qorvex {

class TFolderListEntry;

inline constexpr char kPoolNameFile[] = "ENTRYNAME";
inline constexpr char kTexturesFolder[] = "textures";
inline constexpr char kPictureFile[] = "DATA";
inline constexpr char kExtensionFile[] = "EXTENSION";
inline constexpr std::string_view kExtensionSuffix = ".EXTENSION";
inline constexpr char kDescriptionFile[] = "DESCRIPTION";
inline constexpr char kImageDimensionFile[] = "IMAGEDIMENSION";

// The content of a pool's small text file (name, comment, bind script, extension): empty when
// the folder or file is missing, its data is damaged or its content is larger than
// kMaxPoolTextBytes, so a broken package from elsewhere reads like one without the file instead
// of raising in the middle of an open. The limit keeps a package from making every one of its
// pictures hold a huge comment (a few hundred stored bytes of zlib data can claim megabytes).
inline constexpr int64_t kMaxPoolTextBytes = int64_t{1} << 20;
std::string ReadPoolText(const TFolderListEntry* folder, const std::string& name);
// Splits a sub-texture name "T/S" at the first separator into T and S.
std::pair<std::string, std::string> SplitSubTexture(const std::string& name);

}  // namespace qorvex
