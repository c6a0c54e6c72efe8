/*
 * Brings the process-wide singletons up and down through a table of factories indexed by
 * enumerator value. The constructor installs the two core factories, SetFactory adds or replaces
 * others, Start checks the table and then creates, and End frees what created_ records. started_
 * and ended_ are never reset, so an instance cannot be started again after End.
 */
#include "core/process_startup.h"

#include <stdexcept>
#include <string>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/param_strings.h"
#include "core/texture_engine.h"
#include "platform/processor_info.h"

namespace qorvex {
namespace {

// Indexed by enumerator value, so the order must match TProcessSingleton.
constexpr std::array<std::string_view, kProcessSingletonCount> kSingletonNames = {
    "ParamStrings", "ShaderList",          "ScriptManager",     "GlobalTextures",
    "PlaylistPool", "MenuSoundsPlaylists", "GameMusicPlaylists"};

std::size_t IndexOf(TProcessSingleton singleton) { return static_cast<std::size_t>(singleton); }

}  // namespace

std::string_view SingletonName(TProcessSingleton singleton) {
  return kSingletonNames[IndexOf(singleton)];
}

bool ProgramUsesSingleton(TProgramKind program, TProcessSingleton singleton) {
  if (program != TProgramKind::GalleryBuilder) return true;
  return singleton == TProcessSingleton::ParamStrings ||
         singleton == TProcessSingleton::GlobalTextureEngine;
}

TProcessStartup::TProcessStartup() {
  SetFactory(TProcessSingleton::ParamStrings, OwnedSingleton(ParamStrings));
  SetFactory(TProcessSingleton::GlobalTextureEngine, OwnedSingleton(GlobalTextures));
}

void TProcessStartup::SetFactory(TProcessSingleton singleton, TSingletonFactory factory) {
  factories_[IndexOf(singleton)] = std::move(factory);
}

void TProcessStartup::Start(TProgramKind program) {
  if (started_) return;
  // A separate pass before the first Create: a missing factory throws while started_ is still
  // false, so the caller can install it and call Start again.
  for (std::size_t i = 0; i < kProcessSingletonCount; ++i) {
    const auto singleton = static_cast<TProcessSingleton>(i);
    if (ProgramUsesSingleton(program, singleton) &&
        (!factories_[i].Create || !factories_[i].Free)) {
      throw std::logic_error("no factory installed for the singleton " +
                             std::string(SingletonName(singleton)));
    }
  }
  // Set before the creations: if a Create throws, a second Start does nothing, yet End still frees
  // the singletons already flagged in created_.
  started_ = true;
  for (std::size_t i = 0; i < kProcessSingletonCount; ++i) {
    if (!ProgramUsesSingleton(program, static_cast<TProcessSingleton>(i))) continue;
    factories_[i].Create();
    created_[i] = true;
  }
  iNumberOfCPUs = GetProcessorCount();
  PerformanceFrequency = PerformanceCounterFrequency();
  EngineOptions = TEngineOptions{};
}

void TProcessStartup::End() {
  if (!started_ || ended_) return;
  // Set before the frees, so a Free that leads back into End returns at once.
  ended_ = true;
  for (TProcessSingleton singleton : kSingletonReleaseOrder) {
    const std::size_t i = IndexOf(singleton);
    if (!created_[i]) continue;
    created_[i] = false;
    factories_[i].Free();
  }
  ReleaseFolders();
}

TProcessStartup& ProcessStartup() {
  static TProcessStartup startup;
  return startup;
}

}  // namespace qorvex
