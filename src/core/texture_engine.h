#pragma once
// TDGL_Framework_TextureEngine: a list of named OpenGL 2D textures in insertion order. Names are
// unique within a list and compared byte for byte. The list owns its textures; a texture's GL
// name is deleted and its uploaded bytes leave iLoadedTextureMemory when the list frees it.
//
// Every texture pool owns one list for the textures it has loaded; GlobalTextures holds the render
// textures ("MENU_" + identifier) into which script-built in-game menus draw. Main thread only;
// every call that touches OpenGL needs the render context current.
#include "platform/gl_bitmap_2d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qorvex {

class TStream;

struct TDGL_Framework_TextureEngine_Entry {
  std::string Name;
  std::unique_ptr<TglBitmap2D> Texture;
};

class TDGL_Framework_TextureEngine {
 public:
  TDGL_Framework_TextureEngine() = default;
  ~TDGL_Framework_TextureEngine();
  TDGL_Framework_TextureEngine(const TDGL_Framework_TextureEngine&) = delete;
  TDGL_Framework_TextureEngine& operator=(const TDGL_Framework_TextureEngine&) = delete;

  // A new texture (wrap GL_REPEAT on S, T and R, nothing uploaded) listed under Name; nil when
  // Name is taken.
  TglBitmap2D* AddTexture(const std::string& Name);
  // AddTexture, then the texture decodes the rest of Stream (from its position) with the quality
  // factor. Data that is not DDS, TGA, JPEG or BMP, or that fails to decode, raises EPictureError;
  // the new entry stays listed without a picture. Nil when Name is taken.
  TglBitmap2D* AddTextureFromStream(const std::string& Name, TStream& Stream, float Quality);
  // AddTexture, then a Width x Height copy of the frame buffer's lower-left corner (sides below 2
  // become 2), left bound with GL_TEXTURE_2D enabled. Nil when Name is taken.
  TglBitmap2D* AddEmptyTexture(const std::string& Name, int Width, int Height);
  // False when Name is not listed (no GL call then). Otherwise the texture's target becomes
  // Target, which is enabled, and the texture is bound when it exists in GL. Nothing is loaded.
  bool BindTexture(const std::string& Name, GLenum Target);
  bool BindTexture(const std::string& Name, GLenum Target, TglBitmap2D*& Texture);

  int Count() const { return static_cast<int>(entries_.size()); }
  TglBitmap2D* GetTexture(int Index) const;  // nil when out of range
  int IndexOf(const std::string& Name) const;  // -1 when absent
  TglBitmap2D* FindTexture(const std::string& Name) const;
  // Frees every texture and empties the list; the bind cache forgets a texture of this list.
  void Clear();

 private:
  std::vector<TDGL_Framework_TextureEngine_Entry> entries_;
  // Binding looks textures up by name for every textured surface in every frame.
  std::unordered_map<std::string, int> indexByName_;
};

// The process-wide list for the menu render textures. Process start-up creates it before any
// window exists and resets it at the end.
extern std::unique_ptr<TDGL_Framework_TextureEngine> GlobalTextures;

}  // namespace qorvex
