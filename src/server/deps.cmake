# Cairo with its FreeType backend: the canvas of the statistics charts. Its headers (and glib's)
# serve src/server alone, so its usage stays private: the programs only link it.
if(NOT TARGET PkgConfig::CAIRO)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo cairo-ft)
endif()
target_link_libraries(qorvex_server PRIVATE PkgConfig::CAIRO)
