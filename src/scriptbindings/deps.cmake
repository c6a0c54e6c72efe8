# The script unit "Classes" keeps its sources in a folder of its own.
file(GLOB QORVEX_CLASSES_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/classes/*.cpp)
target_sources(qorvex_scriptbindings PRIVATE ${QORVEX_CLASSES_SOURCES})
