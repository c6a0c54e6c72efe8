#pragma once
// Getting the textures of surfaces into OpenGL: binding one from its pool while drawing, and
// uploading those of a subtree before its drawing is compiled into a display list.
//
// A texture the pool cannot provide (not in the package, a picture that does not decode, data
// that does not extract) is treated alike everywhere: no texture, drawing goes on. So one damaged
// texture in a map never ends the program.
//
// Uploads must not happen while a display list is compiled: they would be recorded into the list
// and repeated at each call (and iLoadedTextureMemory counted wrong). A room's geometry therefore
// goes through UploadSurfaceTextures before its list is opened. Render context current, main
// thread.
#include <string>

#include "core/stream.h"
#include "core/texture_pool_entry.h"
#include "level/root_object.h"
#include "platform/picture.h"

namespace qorvex {

// Runs a pool's loading; false when the texture's data cannot be read or decoded.
template <class TLoad>
bool PoolLoads(TLoad Load) {
  try {
    return Load();
  } catch (const EPictureError&) {
  } catch (const EStreamError&) {  // damaged compressed data in the package
  }
  return false;
}

// Pool.BindTexture(Name, load on demand, GL_TEXTURE_2D) on the active unit; the texture, or nil
// when the pool cannot provide it.
TglBitmap2D* BindSurfaceTexture(TLevel_TexturePoolEntry& Pool, const std::string& Name);

// Loads and uploads, as the pool's LoadTexture does and without firing bind scripts, texture 1,
// texture 2 and the lightmap named by every surface of the subtree (Root included) that its pool
// does not hold yet. Menu textures need nothing: they are copies of the frame.
void UploadSurfaceTextures(TLevel_RootObject& Root);

}  // namespace qorvex
