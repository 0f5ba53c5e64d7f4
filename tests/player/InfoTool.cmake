# vexoxm info run as a process on modules made by the module writer.
c64_add_test(vexoxm_info_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool/TestVexoxmInfo.cpp
  LIBS vexoxm_testsong
  LABELS "process")
target_compile_definitions(vexoxm_info_tests PRIVATE VEXOXM_TOOL="$<TARGET_FILE:vexoxm-tool>")
add_dependencies(vexoxm_info_tests vexoxm-tool)
