# libsodium: the secure random source of the unique ID (and later the password hashes).
if(NOT TARGET PkgConfig::SODIUM)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
endif()
set(QORVEX_EXTRA_LIBS PkgConfig::SODIUM)
# Standalone Asio (header-only), included only by .cpp files of src/net and src/server.
if(TARGET qorvex_net)
  target_compile_definitions(qorvex_net PUBLIC ASIO_STANDALONE)
endif()
