#pragma once
// Finding the font file for a window-font description through fontconfig.
//
// The system names its fonts as Windows does. "Arial" and "MS Sans Serif" are looked up as
// Liberation Sans and "Verdana" as DejaVu Sans (the same letter widths, or near them); every other
// name goes to fontconfig as it is, and its best match (a sans face when the name is unknown) is
// used. Bold and italic are asked through fontconfig's weight and slant; a family without a bold
// face is matched to its regular face, to be emboldened by the caller. Main thread only.
#include <optional>
#include <string>
#include <string_view>

namespace qorvex {

struct TFontFaceMatch {
  std::string File;            // font file, as fontconfig names it
  int Index = 0;               // face index inside the file
  bool SyntheticBold = false;  // bold was asked and the face is lighter
};

// The family asked from fontconfig for a Windows font name (Windows-1252, letter case ignored).
std::string_view FontFamilyFor(std::string_view name);

// Nothing when fontconfig finds no font file at all.
std::optional<TFontFaceMatch> MatchFontFace(std::string_view name, bool bold, bool italic);

}  // namespace qorvex
