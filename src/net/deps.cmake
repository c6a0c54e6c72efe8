# libsodium: the secure random source of the unique ID (and later the password hashes).
if(NOT TARGET PkgConfig::SODIUM)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
endif()
set(QORVEX_EXTRA_LIBS PkgConfig::SODIUM)
