# Shipped content generated at build time into the program's Data folder (build/bin/Data).
# Included by qorvex_tools() after the tool programs are defined.

# The global script package: every script unit below data/GlobalScripts, packed into
# "GlobalScripts.qSc" in the shaders folder, where the viewer looks for it.
file(GLOB_RECURSE QORVEX_GLOBAL_SCRIPT_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/data/GlobalScripts/*.qs)
set(QORVEX_GLOBAL_SCRIPTS_PACKAGE ${QORVEX_BIN_DIR}/Data/Shaders/GlobalScripts.qSc)
add_custom_command(
  OUTPUT ${QORVEX_GLOBAL_SCRIPTS_PACKAGE}
  COMMAND pack_global_scripts ${PROJECT_SOURCE_DIR}/data/GlobalScripts ${QORVEX_GLOBAL_SCRIPTS_PACKAGE}
  DEPENDS pack_global_scripts ${QORVEX_GLOBAL_SCRIPT_SOURCES}
  COMMENT "Packing the global scripts"
  VERBATIM)
add_custom_target(content_global_scripts ALL DEPENDS ${QORVEX_GLOBAL_SCRIPTS_PACKAGE})

# The shader package: every "<Name>.vert" and "<Name>.frag" pair below data/Shaders packed into
# "Shaders.qSh" beside the global scripts.
file(GLOB QORVEX_SHADER_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/data/Shaders/*.vert ${PROJECT_SOURCE_DIR}/data/Shaders/*.frag)
set(QORVEX_SHADER_PACKAGE ${QORVEX_BIN_DIR}/Data/Shaders/Shaders.qSh)
add_custom_command(
  OUTPUT ${QORVEX_SHADER_PACKAGE}
  COMMAND pack_shaders ${PROJECT_SOURCE_DIR}/data/Shaders ${QORVEX_SHADER_PACKAGE}
  DEPENDS pack_shaders ${QORVEX_SHADER_SOURCES}
  COMMENT "Packing the shaders"
  VERBATIM)
add_custom_target(content_shaders ALL DEPENDS ${QORVEX_SHADER_PACKAGE})

# The demo gallery: generated pictures stored through the gallery writer, in the program's
# Galleries folder, where the viewer lists galleries in application-folder mode.
set(QORVEX_DEMO_GALLERY ${QORVEX_BIN_DIR}/Galleries/DemoGallery.qtp)
add_custom_command(
  OUTPUT ${QORVEX_DEMO_GALLERY}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QORVEX_BIN_DIR}/Galleries
  COMMAND make_demo_gallery ${QORVEX_DEMO_GALLERY}
  DEPENDS make_demo_gallery
  COMMENT "Generating the demo gallery"
  VERBATIM)
add_custom_target(content_demo_gallery ALL DEPENDS ${QORVEX_DEMO_GALLERY})

# The default player model "Monkey": three MD3 parts, a skin and an animation list written by
# the model writer, in the program's models folder.
set(QORVEX_DEMO_MODEL ${QORVEX_BIN_DIR}/Data/Models/Monkey.qMd)
add_custom_command(
  OUTPUT ${QORVEX_DEMO_MODEL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QORVEX_BIN_DIR}/Data/Models
  COMMAND make_demo_model ${QORVEX_DEMO_MODEL}
  DEPENDS make_demo_model
  COMMENT "Generating the demo player model"
  VERBATIM)
add_custom_target(content_demo_model ALL DEPENDS ${QORVEX_DEMO_MODEL})
