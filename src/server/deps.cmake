# Cairo with its FreeType backend: the canvas of the statistics charts.
if(NOT TARGET PkgConfig::CAIRO)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo cairo-ft)
endif()
set(QORVEX_EXTRA_LIBS PkgConfig::CAIRO)
