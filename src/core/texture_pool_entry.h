#pragma once
// TLevel_TexturePoolEntry: one open texture pool, a package (".qtp") of named pictures whose
// textures load into OpenGL on demand and are bound by name.
//
// Package layout (names case-sensitive):
//   ENTRYNAME                 the pool's name (trimmed); missing: empty name
//   BeforeBindScript.qSc      the name of the script run before every bind, taken as it is
//   textures\<name>\          one folder per texture, in list order; without a "textures" folder
//                             the root's sub-folders are the textures
//     DATA                    the picture (DDS, TGA, JPEG or BMP)
//     EXTENSION               first line: the picture's file extension (LoadPicture only)
//     DATA_BINDSCRIPT         the script run after the texture is bound
//     SUBTEXTURE.<role>       sub-textures, addressed as "<name>/SUBTEXTURE.<role>", each with
//                             optional "<file>.EXTENSION" and "<file>_BINDSCRIPT" companions
//
// Opening reads only the directory, the header files and the texture names. A texture is loaded
// (decoded, uploaded, counted in iLoadedTextureMemory) on its first bind with load on demand, by
// LoadTexture or by ReloadTextures, and stays until the pool's textures are cleared. Loading and
// binding need the render context current and run on the main thread; a list thread may open a
// pool of its own to read names, but must not load or bind.
//
// Ownership: the pool owns its package engine, its texture list, its name list and a stream it
// was opened from.
//
// Scripts know a pool as "TQor_TexturePoolEntry". It takes a script handle only when the main
// thread hands it to a script, so pools that list threads open and free never reach the handle
// registry.
#include <memory>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "core/script_object.h"
#include "core/texture_engine.h"
#include "core/tobject.h"
#include "platform/picture.h"

namespace qorvex {

class TLevel_TexturePoolEntry : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_TexturePoolEntry", nullptr)

 public:
  TLevel_TexturePoolEntry();
  ~TLevel_TexturePoolEntry() override;

  TDGL_Framework_TextureEngine Textures;  // the textures loaded so far
  TFileEngine Package;
  std::string FileName;  // empty when opened from a stream
  std::string PoolName;
  bool IsOpen = false;
  bool FromStream = false;
  float Quality = 1.0f;  // scaling of JPEG and BMP pictures, set before textures load
  std::string BeforeBindScript;
  std::string BindTextureName;  // the name being bound; the before-bind script may change it
  float TagFloat1 = 0, TagFloat2 = 0;  // kept for scripts, untouched by the pool
  int32_t TagInt1 = 0, TagInt2 = 0;
  bool TagBool1 = false, TagBool2 = false;
  std::vector<std::string> TextureNames;

  // Closes first when open. False, the pool closed, when the package cannot be opened.
  virtual bool OpenFile(const std::string& FileName, int ShareMode = fmShareDenyNone);
  // Closes first when open, then reads the package from the stream's position. The pool takes
  // the stream and frees it when it is closed, reopened or destroyed. The pool counts as open
  // even when the stream holds no package (then with an empty name and no textures).
  virtual void OpenStream(std::unique_ptr<TStream> Stream);
  // When open: compacts the package file first if asked, closes the package, and with
  // ClearTextures frees the textures and empties the name list; the pool and file names are
  // emptied. The pool is closed afterwards in every case; textures that were kept stay usable.
  void Close(bool Compact, bool ClearTextures);

  void ReadHeader();
  void ReadTextureNames();
  TFolderListEntry* GetTexturesRootFolder() const;
  TFolderListEntry* GetTextureFolder(const std::string& Name) const;
  int TextureCount() const { return static_cast<int>(TextureNames.size()); }
  bool HasTexture(const std::string& Name) const;
  // Appends (without clearing List) the sub-texture files of the texture Name, in directory order.
  void ListSubTextures(const std::string& Name, std::vector<std::string>& List) const;

  // Loads the texture (with its sub-textures when asked) or, for "name/file", that one
  // sub-texture, into Textures. Missing folders and files, and content that cannot be extracted
  // whole, load nothing; a damaged zlib stream raises EZlibError; a picture the loader
  // cannot decode raises EPictureError (its entry stays listed). Nothing when closed.
  void LoadTexture(const std::string& Name, bool WithSubTextures);
  // Like LoadTexture for the texture's own picture ("DATA", or the file of "name/file"), but into
  // a new texture handed to the caller; no wrap mode, no bind script. Sub-texture files are not
  // loaded here. Bitmap is left as it was when the picture is missing or empty.
  void LoadTextureToBitmap(const std::string& Name, std::unique_ptr<TglBitmap2D>& Bitmap, bool WithSubTextures);
  // Frees the loaded textures and loads every texture of the name list again.
  void ReloadTextures();

  // Runs the before-bind script, finds the texture (through the bind cache), loads it when
  // missing and LoadOnDemand, uploads it when it has no GL texture yet, enables Target and binds
  // it, then runs its bind script. False when the texture cannot be found or loaded, or (without
  // LoadOnDemand) has no GL texture.
  bool BindTexture(const std::string& Name, TglBitmap2D*& Texture, bool LoadOnDemand, GLenum Target);
  bool BindTexture(const std::string& Name, bool LoadOnDemand, GLenum Target);

  // Decodes a texture's picture into `picture` by the extension its package names, from memory.
  // The extension is the first line of "EXTENSION" (of "<file>.EXTENSION" for "name/file"), ".bmp"
  // when missing or empty; it must be "." and 1 to 8 letters or digits. A malformed or unknown
  // extension, a missing picture or undecodable data raise EPictureError and leave `picture` as it
  // was. Nothing when closed.
  void LoadPicture(Picture& picture, const std::string& Name) const;
  // LoadPicture of TextureNames[Index] (directory order); the server's previews. Nothing when
  // closed or when Index is out of range.
  void LoadPictureByIndex(Picture& picture, int Index) const;

 private:
  // The folder a texture's files are read from: "textures\<T>", else the root.
  TFolderListEntry* TextureFolderOrRoot(const std::string& T) const;
  // Loading step: file F of folder T as texture N, into `Textures` or (bitmap != nullptr) into a
  // new object there.
  void LoadPictureFile(const std::string& T, const std::string& F, const std::string& N,
                       std::unique_ptr<TglBitmap2D>* bitmap);
  void PrepareAndUpload(TglBitmap2D& texture) const;

  std::unique_ptr<TStream> ownedStream_;
};

}  // namespace qorvex
