# The vexoxm command line, run as a real process on modules the test writes.
if(TARGET vexoxm-tool)
  c64_add_test(vexoxm_cli_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cli/VexoXMCliTest.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/ModuleWriter.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/DenseSong.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/NestedLoopSong.cpp
    LIBS vexoxm
    LABELS "process")
  target_compile_definitions(vexoxm_cli_tests PRIVATE VEXOXM_TOOL="$<TARGET_FILE:vexoxm-tool>")
  add_dependencies(vexoxm_cli_tests vexoxm-tool)
endif()
