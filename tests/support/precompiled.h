// Compiled once for the test programs of the g++ build (cmake/Qorvex.cmake). GCC reads the whole of
// a precompiled header into every file, so this holds GoogleTest alone. A test file still includes
// what it uses.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
