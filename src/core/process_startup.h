#pragma once
// Process start and end: the process-wide singletons and the start values of the options.
//
// Start creates, before any window exists, the singletons a program uses in table order
// (TProcessSingleton), then stores the processor count and the performance-counter frequency
// and sets the engine options' start values. End frees them in the release order
// (kSingletonReleaseOrder) and empties the folder variables. Each runs once per
// TProcessStartup; a second call does nothing.
//
// Most singletons belong to higher layers (shader list, script manager, playlists), so each
// is made through a factory that the program's main() installs before Start; the layer that
// owns the class offers the factory (for example InstallShaderListFactory). The core's own
// singletons, ParamStrings and GlobalTextures, have their factories from the start.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace qorvex {

enum class TProgramKind { Viewer, Server, GalleryBuilder };

// Creation order. The enumerators are named after the singletons' globals; scoped, they are always
// qualified and hide nothing, but GCC 12's -Wshadow reports them wherever a global's declaration
// comes first in a translation unit.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class TProcessSingleton : std::size_t {
  ParamStrings,
  ShaderList,
  ScriptManager,
  GlobalTextureEngine,
  PlaylistPool,
  MenuSoundsPlaylists,
  GameMusicPlaylists,
};
#pragma GCC diagnostic pop
inline constexpr std::size_t kProcessSingletonCount = 7;

inline constexpr std::array<TProcessSingleton, kProcessSingletonCount> kSingletonReleaseOrder = {
    TProcessSingleton::ScriptManager,       TProcessSingleton::GlobalTextureEngine,
    TProcessSingleton::ShaderList,          TProcessSingleton::PlaylistPool,
    TProcessSingleton::MenuSoundsPlaylists, TProcessSingleton::GameMusicPlaylists,
    TProcessSingleton::ParamStrings};

std::string_view SingletonName(TProcessSingleton singleton);
// Viewer and server use all seven; the gallery builder only ParamStrings and GlobalTextures.
bool ProgramUsesSingleton(TProgramKind program, TProcessSingleton singleton);

// Create makes the object and publishes it in its process-wide variable; Free frees it and
// leaves the variable nil.
struct TSingletonFactory {
  std::function<void()> Create;
  std::function<void()> Free;
};

// A factory for a singleton held by a process-wide unique_ptr and built by T's default
// constructor.
template <class T>
TSingletonFactory OwnedSingleton(std::unique_ptr<T>& variable) {
  return {[&variable] { variable = std::make_unique<T>(); }, [&variable] { variable.reset(); }};
}

class TProcessStartup {
 public:
  TProcessStartup();

  void SetFactory(TProcessSingleton singleton, TSingletonFactory factory);
  // Throws std::logic_error, before creating anything, when a singleton the program uses has
  // no factory.
  void Start(TProgramKind program);
  void End();

 private:
  std::array<TSingletonFactory, kProcessSingletonCount> factories_;
  std::array<bool, kProcessSingletonCount> created_{};
  bool started_ = false;
  bool ended_ = false;
};

// The one instance of the process.
TProcessStartup& ProcessStartup();

}  // namespace qorvex
