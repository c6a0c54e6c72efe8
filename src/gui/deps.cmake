# The error report names the program's version: the project's version from the build.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/gui/error_report_facts.cpp PROPERTIES
  COMPILE_DEFINITIONS "QORVEX_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};QORVEX_VERSION_MINOR=${PROJECT_VERSION_MINOR};QORVEX_VERSION_PATCH=${PROJECT_VERSION_PATCH};QORVEX_VERSION_TWEAK=${PROJECT_VERSION_TWEAK}")
