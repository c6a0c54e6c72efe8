#pragma once
// The mirror pass's copy of the frame's corner (or a part of it) into its reflection texture.
//
// On a renderer that rasterizes on the CPU (Mesa's llvmpipe and softpipe), glCopyTexSubImage2D
// ends the scene and then draws the copy as a scene of its own, and the first draw that samples
// the texture ends the frame's scene once more. There the pixels go through client memory
// instead: the read waits for the scene that drew them, the upload is a plain copy, and nothing
// else is handed to the rasterizer. The bytes are the same where the colour buffer has 8 bits per
// channel (alpha 8 or none); other buffers take the GL copy.
#include <epoxy/gl.h>

#include <cstdint>

namespace qorvex {

// Copies Width x Height pixels from the read buffer at (X, Y) into level 0 of the texture bound
// to GL_TEXTURE_2D at (X, Y), like glCopyTexSubImage2D. Pixel storage and buffer bindings are
// left as they were.
void CopyFrameAreaToTexture(int32_t X, int32_t Y, int32_t Width, int32_t Height);

// The corner (0, 0): CopyFrameAreaToTexture(0, 0, Width, Height).
inline void CopyFrameToTexture(int32_t Width, int32_t Height) { CopyFrameAreaToTexture(0, 0, Width, Height); }

}  // namespace qorvex
