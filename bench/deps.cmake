# The script benchmark runs Lua 5.4 in-process as its reference (liblua5.4-dev).
set(QORVEX_EXTRA_LIBS lua5.4)
