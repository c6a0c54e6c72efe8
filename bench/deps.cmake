# The script benchmark runs Lua 5.4 in-process as its reference (liblua5.4-dev); the sound
# benchmark writes its fixtures with the test support's sound writers; the GUI and polygon
# benchmarks draw into the headless GL context, the level benchmark into a map built by the test
# support.
set(QORVEX_EXTRA_LIBS lua5.4 qorvex_test_support qorvex_test_gl)
