/*
 * Reads a package of named pictures and turns them into OpenGL textures that are bound by name.
 * Opening from a file or a stream first closes a pool that is open, then reads the header texts
 * and the folder names without decoding a picture. LoadTexture, and through it BindTexture,
 * reaches LoadPictureFile, which extracts one file, has it decoded and uploads the result.
 * LoadPicture decodes into a Picture instead and uploads nothing. Loading needs an open package,
 * while textures kept by Close can still be found by a bind.
 */
#include "core/texture_pool_entry.h"

#include <algorithm>
#include <chrono>
#include <tuple>

#include "core/engine_options.h"
#include "core/memory_stream.h"
#include "core/resource_names.h"
#include "core/script_event.h"
#include "core/texture_bind_cache.h"
#include "core/text_trim.h"
#include "core/texture_pool_layout.h"
#include "platform/picture_reader.h"

namespace qorvex {

namespace {

constexpr char kDefaultExtension[] = ".bmp";
constexpr char kEffectTexturesPool[] = "EffectTextures";

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

TLevel_TexturePoolEntry::TLevel_TexturePoolEntry() {
  // No picture the readers accept needs more (kMaxPicturePixels at 4 bytes per pixel, plus
  // headers); a package claiming more for one file gets nothing extracted instead.
  Package.MemoryExtractLimit = kMaxPicturePixels * 4 + (int64_t{1} << 20);
}

TLevel_TexturePoolEntry::~TLevel_TexturePoolEntry() {
  Close(false, true);
  // The bind cache is asked by pool address, so an entry left behind could match a new pool
  // created at the same address.
  TextureBindCache.ForgetPool(this);
}

bool TLevel_TexturePoolEntry::OpenFile(const std::string& fileName, int ShareMode) {
  if (IsOpen) Close(false, true);
  // If a pool was open before, its textures and names are already gone when a failed open returns
  // false.
  if (!Package.OpenPackageFile(fileName, ShareMode)) return false;
  IsOpen = true;
  FromStream = false;
  FileName = fileName;
  ReadHeader();
  ReadTextureNames();
  return true;
}

void TLevel_TexturePoolEntry::OpenStream(std::unique_ptr<TStream> Stream) {
  if (IsOpen) Close(false, true);
  ownedStream_ = std::move(Stream);
  if (ownedStream_) Package.OpenPackageStream(ownedStream_.get(), false);
  IsOpen = true;
  FromStream = true;
  FileName.clear();
  ReadHeader();
  ReadTextureNames();
}

void TLevel_TexturePoolEntry::Close(bool Compact, bool ClearTextures) {
  if (IsOpen) {
    if (Compact) Package.Compact();
    Package.Close(true);
    // Without ClearTextures the name list survives along with the textures, so HasTexture and
    // TextureCount still answer for the closed pool.
    if (ClearTextures) {
      Textures.Clear();
      TextureNames.clear();
    }
    PoolName.clear();
    FileName.clear();
  }
  IsOpen = false;
  // The package engine only borrowed the stream; it is ours to free once detached.
  ownedStream_.reset();
}

void TLevel_TexturePoolEntry::ReadHeader() {
  // Name lookups compare exactly, so stray blanks around the stored name would make them miss.
  PoolName = Trim(ReadPoolText(Package.RootFolder.get(), kPoolNameFile));
  BeforeBindScript = ReadPoolText(Package.RootFolder.get(), std::string(kBeforeBindScriptFile));
}

void TLevel_TexturePoolEntry::ReadTextureNames() {
  TextureNames.clear();
  if (!IsOpen) return;
  // This moves the current folder of the package itself, not just of this listing; when the folder
  // is missing, the current folder stays where it was.
  if (TFolderListEntry* textures = Package.FindFolderByPath(kTexturesFolder)) Package.SetCurrentFolder(textures);
  const TFolderListEntry* current = Package.GetCurrentFolder();
  for (int i = 0; i < current->Folders.Count(); ++i) TextureNames.push_back(current->Folders.GetEntry(i)->Name);
}

TFolderListEntry* TLevel_TexturePoolEntry::GetTexturesRootFolder() const {
  return IsOpen ? Package.FindFolderByPath(kTexturesFolder) : nullptr;
}

TFolderListEntry* TLevel_TexturePoolEntry::GetTextureFolder(const std::string& Name) const {
  return IsOpen ? Package.FindFolderByPath(std::string(kTexturesFolder) + "\\" + Name) : nullptr;
}

TFolderListEntry* TLevel_TexturePoolEntry::TextureFolderOrRoot(const std::string& T) const {
  TFolderListEntry* folder = GetTextureFolder(T);
  // A DATA file in the root therefore answers for a name that has no folder of its own.
  return folder ? folder : Package.RootFolder.get();
}

bool TLevel_TexturePoolEntry::HasTexture(const std::string& Name) const {
  return std::find(TextureNames.begin(), TextureNames.end(), Name) != TextureNames.end();
}

void TLevel_TexturePoolEntry::ListSubTextures(const std::string& Name, std::vector<std::string>& List) const {
  // A name with a separator already means one sub-texture, which has no further ones below it.
  if (Name.find(kSubTextureSeparator) != std::string::npos) return;
  const TFolderListEntry* folder = GetTextureFolder(Name);
  if (!folder) return;
  for (int i = 0; i < folder->Files.Count(); ++i) {
    const std::string& file = folder->Files.GetEntry(i)->Name;
    if (file.find(kSubTextureMarker) == std::string::npos) continue;
    // An extension companion: the first ".EXTENSION" ends the name.
    const size_t extension = file.find(kExtensionSuffix);
    // The match must also end the name: "SUBTEXTURE.a.EXTENSION" is skipped, but
    // "SUBTEXTURE.EXTENSION.a" is kept as a picture.
    if (extension != std::string::npos && extension + kExtensionSuffix.size() == file.size()) continue;
    // A bind-script companion holds a script name, not a picture.
    if (EndsWith(file, kBindScriptSuffix)) continue;
    List.push_back(file);
  }
}

// The options are read at each upload, so a changed option reaches a texture only when it is
// uploaded again. Compression has to be chosen before Upload, because OpenGL fixes the internal
// format when the image is specified.
void TLevel_TexturePoolEntry::PrepareAndUpload(TglBitmap2D& texture) const {
  if (PoolName == kEffectTexturesPool) texture.SetBorderColor(0, 0, 0, 128 / 255.0f);
  if (EngineOptions.bCompressedTextures) texture.SetCompressed(true);
  // Uploaded as it is: no test of its size against the hardware limit.
  texture.Upload();
  texture.SetAnisotropic(EngineOptions.iAnisotropicFilter);
}

void TLevel_TexturePoolEntry::LoadPictureFile(const std::string& T, const std::string& F, const std::string& N,
                                              std::unique_ptr<TglBitmap2D>* bitmap) {
  const TFolderListEntry* folder = TextureFolderOrRoot(T);
  TMemoryStream data;
  // Cut-short content is no picture: decoding its first part would show a picture in part.
  if (!folder->ExtractFileByName(F, &data)) return;
  // Only textures that go into the list carry a bind script, so the companion file is not read for
  // a caller's bitmap.
  const std::string bindScript = bitmap ? std::string() : ReadPoolText(folder, F + std::string(kBindScriptSuffix));
  if (data.Size() == 0) return;
  // Extraction has just written to the stream; the list below is given it from its first byte,
  // while the bitmap branch uses the memory directly.
  data.SetPosition(0);
  if (bitmap) {
    // Built in a local pointer and moved out last, so an exception while decoding leaves the
    // caller's old texture in place.
    auto texture = std::make_unique<TglBitmap2D>(&iLoadedTextureMemory);
    texture->LoadFromMemory({data.Memory(), static_cast<size_t>(data.Size())}, Quality);
    PrepareAndUpload(*texture);
    *bitmap = std::move(texture);
    return;
  }
  TglBitmap2D* texture = Textures.AddTextureFromStream(N, data, Quality);
  if (!texture) return;
  texture->BindScript = bindScript;
  PrepareAndUpload(*texture);
}

void TLevel_TexturePoolEntry::LoadTexture(const std::string& Name, bool WithSubTextures) {
  if (!IsOpen) return;
  if (Name.find(kSubTextureSeparator) != std::string::npos) {
    // "wall/SUBTEXTURE.a" is read as file "SUBTEXTURE.a" of folder "wall", but listed under the
    // full name, which is also the name to bind it by.
    const auto [folder, file] = SplitSubTexture(Name);
    LoadPictureFile(folder, file, Name, nullptr);
    return;
  }
  LoadPictureFile(Name, kPictureFile, Name, nullptr);
  if (!WithSubTextures) return;
  std::vector<std::string> subTextures;
  ListSubTextures(Name, subTextures);
  for (const std::string& file : subTextures)
    LoadPictureFile(Name, file, Name + std::string(kSubTextureSeparator) + file, nullptr);
}

void TLevel_TexturePoolEntry::LoadTextureToBitmap(const std::string& Name, std::unique_ptr<TglBitmap2D>& Bitmap,
                                                  bool /*WithSubTextures*/) {
  if (!IsOpen) return;
  if (Name.find(kSubTextureSeparator) != std::string::npos) {
    const auto [folder, file] = SplitSubTexture(Name);
    LoadPictureFile(folder, file, Name, &Bitmap);
  } else {
    LoadPictureFile(Name, kPictureFile, Name, &Bitmap);
  }
}

void TLevel_TexturePoolEntry::ReloadTextures() {
  if (!IsOpen) return;
  Textures.Clear();
  // An exception from one picture ends the loop; the names after it stay unloaded until
  // LoadTexture or a bind with load on demand fetches them.
  for (const std::string& name : TextureNames) LoadTexture(name, true);
}

bool TLevel_TexturePoolEntry::BindTexture(const std::string& Name, bool LoadOnDemand, GLenum Target) {
  TglBitmap2D* texture = nullptr;
  return BindTexture(Name, texture, LoadOnDemand, Target);
}

bool TLevel_TexturePoolEntry::BindTexture(const std::string& Name, TglBitmap2D*& Texture, bool LoadOnDemand,
                                          GLenum Target) {
  Texture = nullptr;
  // Must be set before the script runs. The cache, the search and the loader then use whatever the
  // script left here, and the Name argument is not looked at again.
  BindTextureName = Name;
  RunScriptEvent(this, BeforeBindScript);
  // Read in place: a copy would allocate on every bind of a long name, frame after frame.
  const std::string& name = BindTextureName;

  Texture = TextureBindCache.Find(this, name);
  if (!Texture) {
    // The counter and the clock cover only searches that the bind cache could not answer; loading
    // time is not included.
    ++TextureLookupCount;
    const auto start = std::chrono::steady_clock::now();
    Texture = Textures.FindTexture(name);
    TextureLookupTimeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  if (!Texture) {
    // An empty name never reaches the loader, even with load on demand.
    if (!LoadOnDemand || name.empty()) return false;
    LoadTexture(name, true);
    // LoadTexture returns no result, so a second search tells whether the picture was there.
    Texture = Textures.FindTexture(name);
    if (!Texture) return false;
  }
  TextureBindCache.Store(this, name, Texture, &Textures);
  // OpenGL never hands out texture name 0, so 0 means that the listed texture has no GL texture
  // yet.
  if (Texture->ID() == 0) {
    if (!LoadOnDemand) return false;
    PrepareAndUpload(*Texture);
  }
  Texture->SetTarget(Target);
  Texture->Bind();
  RunScriptEvent(this, Texture->BindScript);
  return true;
}

// Reads from the package each time and neither uses nor fills Textures, so a picture can be
// fetched whether or not its texture is loaded.
void TLevel_TexturePoolEntry::LoadPicture(Picture& picture, const std::string& Name) const {
  if (!IsOpen) return;
  std::string folderName = Name, file = kPictureFile, extensionFile = kExtensionFile;
  if (Name.find(kSubTextureSeparator) != std::string::npos) {
    std::tie(folderName, file) = SplitSubTexture(Name);
    extensionFile = file + std::string(kExtensionSuffix);
  }
  const TFolderListEntry* folder = TextureFolderOrRoot(folderName);
  std::string extension = ReadPoolText(folder, extensionFile);
  // Without a line break find_first_of gives npos and substr keeps the whole text; ".tga" followed
  // by a line end becomes ".tga".
  extension = extension.substr(0, extension.find_first_of("\r\n"));
  if (extension.empty()) extension = kDefaultExtension;

  std::string data;
  if (!folder->ReadFileAsString(file, data)) throw EPictureError("picture \"" + Name + "\" cannot be read");
  picture = ReadPictureWithExtension({reinterpret_cast<const uint8_t*>(data.data()), data.size()}, extension);
}

void TLevel_TexturePoolEntry::LoadPictureByIndex(Picture& picture, int Index) const {
  if (!IsOpen || Index < 0 || Index >= TextureCount()) return;
  LoadPicture(picture, TextureNames[static_cast<size_t>(Index)]);
}

}  // namespace qorvex
