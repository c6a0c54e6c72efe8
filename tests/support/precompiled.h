// Compiled once for the test programs (cmake/Qorvex.cmake). GCC reads the whole of a precompiled
// header into every file, so for it this holds GoogleTest alone; clang loads only what a file
// uses, so for it this also holds the standard library and the engine headers most test files
// include, whose parsing took about half of a test file's compile. A test file still includes
// what it uses.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(__clang__)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <epoxy/gl.h>

#include "core/engine_options.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/menu_manager.h"
#include "level/level.h"
#include "script/script_manager.h"
#include "sound/sound_engine.h"
#endif
