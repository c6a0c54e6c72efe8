# The sound unit's tests play the shipped packages on the sound tests' loopback engine.
# (This file runs inside qorvex_folder_deps, where `target` names the test program.)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sound/playlist_package_fixture.cpp)
# The engine units' tests walk the engine tests' one-room level.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/engine/walk_level.cpp)
