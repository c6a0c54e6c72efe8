#pragma once
// TGalleryWriter: the gallery builder's side of a gallery package. It is the gallery pool the
// viewer reads with, plus the operations that write pictures, comments, sizes and the set name.
//
// What it writes (codes: 0 stored, 3 zlib level 9):
//   ENTRYNAME                       the set's name, bytes only                      0
//   textures\<picture>\DATA         the picture file                                3
//   textures\<picture>\EXTENSION    its extension, e.g. ".jpg"                      0
//   textures\<picture>\IMAGEDIMENSION  int32 width, int32 height before scaling     0
//   textures\<picture>\DESCRIPTION  the comment, bytes only                         3
//   sub-textures "<picture>/<sub>": SUBTEXTURE.<sub> (3) and SUBTEXTURE.<sub>.EXTENSION (0)
//
// Every writing operation needs the package open for writing and otherwise does nothing and
// returns false. Writes append data to the package file and change the in-memory directory;
// the file's directory catches up on Compact (or SaveAs to another file). Compact and SaveAs
// write a temporary file beside the target and rename it only when complete, so a failed save
// leaves the previous file intact; they report whether they succeeded. Read and write errors of
// the package file come back as false, never as exceptions.
//
// After every operation the picture-name list and the description list follow the directory.
#include <string>

#include "core/gallery_texture_pool_entry.h"

namespace qorvex {

class TGalleryWriter : public TLevel_GalleryTexturePoolEntry {
 public:
  // Whether a package is open and can be written (not ReadOnly).
  bool IsWritable() const;
  // Set for a damaged set, which is shown but never written: a write would keep only what could
  // be read. CreatePool clears it.
  bool ReadOnly = false;

  // Closes an open package, creates an empty package file (replacing an existing one), opens it,
  // adds the folder "textures" and compacts. The set name becomes the file's name with extension
  // (not written to the package until SetPoolName). False when the file cannot be made.
  bool CreatePool(const std::string& fileName);
  // Adds the picture Name (no "\", not empty) from Stream's position: "DATA" (code 3) and
  // "EXTENSION" (code 0). A Name with "/" goes to AddSubTexture. A picture of that name keeps
  // its folder and files (false). Compacts when asked.
  bool AddTexture(TStream* Stream, const std::string& Name, bool compact, const std::string& Extension);
  // For "<picture>/<sub>": "SUBTEXTURE.<sub>" (code 3) and its ".EXTENSION" file (code 0) in the
  // picture's existing folder; false when the folder does not exist or the name is taken.
  bool AddSubTexture(TStream* Stream, const std::string& Name, bool compact, const std::string& Extension);
  // DeleteTextureByName of the picture at Index; false when Index is out of range.
  bool DeleteTexture(int Index, bool compact);
  // Without "/": removes the picture's folder with all its files; whether it was removed. With
  // "/" ("<picture>/<file>", the file part carrying "SUBTEXTURE."): removes that file and its
  // ".EXTENSION" file; true only when both were there. Compacts when asked and something went.
  bool DeleteTextureByName(const std::string& Name, bool compact);
  // Rewrites the package file to hold exactly the directory; false (file unchanged) on failure.
  bool Compact();
  // Writes the whole package to fileName; the open package stays as it is (saving onto its own
  // file compacts it). False (fileName unchanged) on failure.
  bool SaveAs(const std::string& fileName);
  // When Name differs from the set name: rewrites "ENTRYNAME" with Name; the set name becomes Name.
  // False for a name longer than readers take (kMaxPoolTextBytes).
  bool SetPoolName(const std::string& Name);
  // Replaces the picture's "IMAGEDIMENSION"; false when the picture does not exist.
  bool SetImageDimension(const std::string& Name, TPoint Size);
  // Replaces the picture's "DESCRIPTION" and its in-memory comment; false when it does not exist
  // or Text is longer than readers take (kMaxPoolTextBytes).
  bool SetDescription(const std::string& Name, const std::string& Text);
  // Whether the picture-name list holds Name exactly.
  bool TextureExists(const std::string& Name) const { return HasTexture(Name); }

 private:
  // Re-reads the picture names; keeps the comment lines of pictures still there and reads those
  // of new ones.
  void SyncNames();
  bool CompactIf(bool compact);
};

}  // namespace qorvex
