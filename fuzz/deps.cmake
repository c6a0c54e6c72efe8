# The host-call target and its seed writer share the test support's world and input format.
# (This file runs inside qorvex_folder_deps, where `target` names the program.)
if(target MATCHES "script_host_calls$")
  set(QORVEX_EXTRA_LIBS qorvex_test_gl)
endif()
# The configuration files' target reads them through the viewer's layer.
if(target MATCHES "viewer_config$")
  set(QORVEX_EXTRA_LIBS qorvex_viewer)
endif()
