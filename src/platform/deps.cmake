# Sound: OpenAL Soft (loopback mixing), libsndfile (decoding), KISS FFT (spectrum of the mix).
if(NOT TARGET PkgConfig::OPENAL)
  pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
  pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile)
endif()
# A second find_package with a data-type component stops the configure: once only.
if(NOT TARGET kissfft::kissfft-float)
  find_package(kissfft CONFIG REQUIRED COMPONENTS SHARED float)
endif()
set(QORVEX_EXTRA_LIBS PkgConfig::OPENAL PkgConfig::SNDFILE kissfft::kissfft-float)
