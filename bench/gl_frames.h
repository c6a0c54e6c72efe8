// One benchmark frame on the headless GL context: clear, draw, wait for GL to finish; Items
// counted per frame.
#pragma once

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>

namespace qorvex::bench {

template <class TDraw>
void GLFrames(benchmark::State& State, TDraw Draw, int64_t Items) {
  for (auto _ : State) {
    glClear(GL_COLOR_BUFFER_BIT);
    Draw();
    glFinish();
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * Items);
}

}  // namespace qorvex::bench
