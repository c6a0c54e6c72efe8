#pragma once
// The mirror pass's copy of the frame's corner into its reflection texture.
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

// Copies Width x Height pixels from the read buffer's corner (0, 0) into level 0 of the texture
// bound to GL_TEXTURE_2D at (0, 0), like glCopyTexSubImage2D. Pixel storage and buffer bindings
// are left as they were.
void CopyFrameToTexture(int32_t Width, int32_t Height);

}  // namespace qorvex
