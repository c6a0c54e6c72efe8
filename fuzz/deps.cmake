# The host-call target and its seed writer share the test support's world and input format; the
# configuration files' target and seed writer read them through the viewer's layer.
# (This file runs inside qorvex_folder_deps, where `target` names the program.)
if(target MATCHES "^fuzz_(script_host_calls|seeds)$")
  list(APPEND QORVEX_EXTRA_LIBS qorvex_test_gl)
endif()
if(target MATCHES "^fuzz_(targets|seeds)$")
  list(APPEND QORVEX_EXTRA_LIBS qorvex_viewer)
endif()
# The game server's targets host the fixture map of the test support.
if(target STREQUAL "fuzz_targets")
  list(APPEND QORVEX_EXTRA_LIBS qorvex_test_support)
endif()
