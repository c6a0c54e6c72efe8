/*
 * Holds textures in a vector and finds them by name through a map of indexes into it. AddTexture
 * is where both grow and Clear is where both are emptied, so an index stays valid until Clear. The
 * other Add methods begin with AddTexture and then fill the picture; binding looks the name up
 * first.
 */
#include "core/texture_engine.h"

#include "core/engine_options.h"
#include "core/stream.h"
#include "core/texture_bind_cache.h"

#include <algorithm>

namespace qorvex {

std::unique_ptr<TDGL_Framework_TextureEngine> GlobalTextures;

// Member destruction alone would free the textures but leave the bind cache naming one of them.
TDGL_Framework_TextureEngine::~TDGL_Framework_TextureEngine() { Clear(); }

TglBitmap2D* TDGL_Framework_TextureEngine::AddTexture(const std::string& Name) {
  if (indexByName_.contains(Name)) return nullptr;
  auto texture = std::make_unique<TglBitmap2D>(&iLoadedTextureMemory);
  texture->SetWrap(GL_REPEAT, GL_REPEAT, GL_REPEAT);
  // The texture lives on the heap, so this pointer stays valid when entries_ grows and moves its
  // elements.
  TglBitmap2D* result = texture.get();
  // Count() is the index the entry is about to get, so this must come before push_back.
  indexByName_.emplace(Name, Count());
  entries_.push_back({Name, std::move(texture)});
  return result;
}

TglBitmap2D* TDGL_Framework_TextureEngine::AddTextureFromStream(const std::string& Name, TStream& Stream,
                                                                float Quality) {
  TglBitmap2D* texture = AddTexture(Name);
  if (!texture) return nullptr;
  const int64_t remaining = std::max<int64_t>(0, Stream.Size() - Stream.Position());
  std::vector<uint8_t> bytes(static_cast<size_t>(remaining));
  // Read may return fewer bytes than asked; the unused tail is cut off before decoding.
  bytes.resize(static_cast<size_t>(Stream.Read(bytes.data(), remaining)));
  texture->LoadFromMemory(bytes, Quality);
  return texture;
}

TglBitmap2D* TDGL_Framework_TextureEngine::AddEmptyTexture(const std::string& Name, int Width, int Height) {
  TglBitmap2D* texture = AddTexture(Name);
  if (!texture) return nullptr;
  glEnable(GL_TEXTURE_2D);
  texture->CopyFromFrameBuffer(std::max(Width, 2), std::max(Height, 2));
  return texture;
}

bool TDGL_Framework_TextureEngine::BindTexture(const std::string& Name, GLenum Target) {
  TglBitmap2D* texture = nullptr;
  return BindTexture(Name, Target, texture);
}

bool TDGL_Framework_TextureEngine::BindTexture(const std::string& Name, GLenum Target, TglBitmap2D*& Texture) {
  // The caller's pointer is overwritten either way, with null when the name is absent.
  Texture = FindTexture(Name);
  if (!Texture) return false;
  Texture->SetTarget(Target);
  Texture->Bind();
  return true;
}

TglBitmap2D* TDGL_Framework_TextureEngine::GetTexture(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return entries_[static_cast<size_t>(Index)].Texture.get();
}

int TDGL_Framework_TextureEngine::IndexOf(const std::string& Name) const {
  auto it = indexByName_.find(Name);
  return it == indexByName_.end() ? -1 : it->second;
}

TglBitmap2D* TDGL_Framework_TextureEngine::FindTexture(const std::string& Name) const {
  // The -1 for an absent name fails the range check in GetTexture and comes back as null.
  return GetTexture(IndexOf(Name));
}

void TDGL_Framework_TextureEngine::Clear() {
  // Done before the entries are freed, so the cache does not go on naming a texture that is gone.
  TextureBindCache.ForgetList(this);
  indexByName_.clear();
  entries_.clear();
}

}  // namespace qorvex
