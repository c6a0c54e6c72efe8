#pragma once
// FreeType faces, opened once per font file and kept for the life of the process.
//
// Every window font of one file shares its face; each font gives the face its own size object
// (FT_New_Size) and activates it before it measures or renders, so fonts of different sizes do not
// disturb each other. The faces are never closed: fonts destroyed during static destruction may
// still release their sizes. FreeType faces are not thread-safe: main thread only.
#include <string>

struct FT_FaceRec_;

namespace qorvex {

// The face `index` of `file`, with its Unicode character map selected; nullptr when FreeType
// cannot open it (the failure is not cached, a later call tries again).
FT_FaceRec_* CachedFontFace(const std::string& file, int index);

}  // namespace qorvex
