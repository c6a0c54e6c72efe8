#include "core/gallery_texture_pool_entry.h"

#include <algorithm>
#include <cstring>

#include "core/text_trim.h"
#include "core/texture_pool_layout.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

constexpr int64_t kDimensionBytes = 8;

// Thrown by PrefixStream once it holds all it keeps, to end the extraction there.
struct PrefixComplete {};

// Keeps the first bytes written to it and ends the extraction once it has them, so that an
// oversized file (a package from elsewhere may claim any size) costs neither memory nor the time
// of reading it to its end.
class PrefixStream : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t keep = std::min(count, kDimensionBytes - std::min(position_, kDimensionBytes));
    if (keep > 0) std::memcpy(bytes + position_, buffer, static_cast<size_t>(keep));
    position_ += count;
    if (position_ >= kDimensionBytes) throw PrefixComplete{};
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (offset != 0 || origin != TSeekOrigin::soCurrent) throw EStreamError("prefix stream cannot seek");
    return position_;
  }
  void SetSize(int64_t) override { throw EStreamError("prefix stream cannot be resized"); }

  int64_t Kept() const { return std::min(position_, kDimensionBytes); }
  uint8_t bytes[kDimensionBytes] = {};

 private:
  int64_t position_ = 0;
};

int32_t LittleEndianInt32(const uint8_t* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace

bool TLevel_GalleryTexturePoolEntry::OpenFile(const std::string& fileName, int ShareMode) {
  const bool opened = TLevel_TexturePoolEntry::OpenFile(fileName, ShareMode);
  ReadDescriptions();
  return opened;
}

void TLevel_GalleryTexturePoolEntry::OpenStream(std::unique_ptr<TStream> Stream) {
  TLevel_TexturePoolEntry::OpenStream(std::move(Stream));
  ReadDescriptions();
}

void TLevel_GalleryTexturePoolEntry::ReadDescriptions() {
  Descriptions.clear();
  for (const std::string& name : TextureNames) Descriptions.push_back(name + "=" + ReadComment(name));
}

std::string TLevel_GalleryTexturePoolEntry::ReadComment(const std::string& Name) const {
  const TFolderListEntry* folder = GetTextureFolder(Name);
  if (!folder) folder = Package.RootFolder.get();
  return Trim(ReadPoolText(folder, kDescriptionFile));
}

std::string TLevel_GalleryTexturePoolEntry::GetDescription(const std::string& Name) const {
  for (const std::string& line : Descriptions) {
    const size_t separator = line.find('=');
    if (separator != std::string::npos && SameText1252(std::string_view(line).substr(0, separator), Name)) {
      return line.substr(separator + 1);
    }
  }
  return std::string();
}

TPoint TLevel_GalleryTexturePoolEntry::GetImageDimension(const std::string& Name) const {
  uint8_t point[kDimensionBytes] = {2, 0, 0, 0, 2, 0, 0, 0};
  const TFolderListEntry* folder = GetTextureFolder(Name);
  if (folder) {
    if (const TFileListEntry* entry = folder->FindFile(kImageDimensionFile)) {
      PrefixStream prefix;
      try {
        folder->ExtractFile(entry, &prefix);
      } catch (const PrefixComplete&) {
        // All the bytes that count are there.
      } catch (const EStreamError&) {
        // Damaged data: the bytes read before the damage count, like a shorter file.
      }
      std::memcpy(point, prefix.bytes, static_cast<size_t>(prefix.Kept()));
    }
  }
  return TPoint{LittleEndianInt32(point), LittleEndianInt32(point + 4)};
}

}  // namespace qorvex
