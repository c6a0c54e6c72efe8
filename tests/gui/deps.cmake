# The menu pages' sound test writes and plays a playlist package with the sound tests' fixture.
# (This file runs inside qorvex_folder_deps, where `target` names the test program.)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sound/playlist_package_fixture.cpp)
# The in-game menus' game-layer test loads the engine tests' walk level.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/engine/walk_level.cpp)
# The server browser's lists query fake game servers of the query tests.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/net/scripted_info_server.cpp)
