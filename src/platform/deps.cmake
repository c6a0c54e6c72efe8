# Sound: OpenAL Soft (loopback mixing) and libsndfile (decoding).
if(NOT TARGET PkgConfig::OPENAL)
  pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
  pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile)
endif()
set(QORVEX_EXTRA_LIBS PkgConfig::OPENAL PkgConfig::SNDFILE)
