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
