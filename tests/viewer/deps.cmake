# The input routing's tests walk the engine tests' one-room level; the options pages'
# configuration test starts the menus with the GUI tests' fixtures, whose sounds come from the
# sound tests' playlist fixture.
# (This file runs inside qorvex_folder_deps, where `target` names the test program.)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/engine/walk_level.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/gui/gui_fixture.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/gui/menu_skin_fixture.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/sound/playlist_package_fixture.cpp)
