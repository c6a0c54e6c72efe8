// The world of the host-call fuzz target and its replay test, set up once: a 128 x 128 headless
// GL context, fresh process singletons, the folders of the build's program folder (user folders
// in a temporary folder), the registered binding units, the viewer's menu manager on the bundled
// skin, the top engine class with the global scripts, no server client and no bots, and a fake
// host whose frame draws the game (render mode 4) or the menus as the render window does.
// These are the bindings' roots while the world lives.
//
// Run(Input) starts from the same state each time (the demo map loaded without a gallery, the
// random generator, clocks, global variables and waiting list reset, unowned script objects
// released, the controls that the last input made under the menus freed and what it changed on
// the menus' own controls put back: the fields every control has (places, sizes, colours,
// textures, event names), labels' captions and the skin; the menus rebuilt only when freeing
// does not give them back as built), makes the decoded
// calls (host_call_input.h), then one in-game and one menu frame, each after the main loop's
// flushes, and flushes once more. A run-time error of a routine (any std::exception but
// std::bad_alloc) is counted; anything else leaves Run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "scriptbindings/binding_rows.h"

namespace qorvex {
class TQorvexEngine_MultiPlayerGame;
class TQorvexMenuManager;
}

namespace qorvex::test {

class HostCallWorld {
 public:
  static constexpr int kSide = 128;
  // Frames per input through the fake host, the two of Run included.
  static constexpr int kMaxFrames = 4;

  HostCallWorld();
  ~HostCallWorld();
  HostCallWorld(const HostCallWorld&) = delete;
  HostCallWorld& operator=(const HostCallWorld&) = delete;

  void Run(const uint8_t* Data, size_t Size);
  void Run(const std::string& Input) { Run(reinterpret_cast<const uint8_t*>(Input.data()), Input.size()); }

  // Whether the demo map is loaded (as each run starts it).
  bool LevelLoaded() const;
  // The engine with the demo map.
  TQorvexEngine_MultiPlayerGame& Engine() const;
  // The menu manager; what the last run made under its pages stays until the next run.
  TQorvexMenuManager& Menus() const;
  // How often a run had to rebuild the menus because freeing what scripts made under them
  // could not give them back as built.
  int MenuRebuilds() const;

  // Over every run so far: the calls of each row and the run-time errors.
  std::unordered_map<const TScriptBindingRow*, int> CallsPerRow;
  int RunTimeErrors = 0;

 private:
  struct TState;
  std::unique_ptr<TState> State_;
};

}  // namespace qorvex::test
