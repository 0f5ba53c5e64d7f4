# The vexoxm command line, run as a real process on modules the test writes. What depends on
# the clock (play on the real-time silent device) is a suite of its own with label timing
# (one label: a list of labels does not reach the discovered tests).
if(TARGET vexoxm-tool)
  set(cliSupport
    ${CMAKE_CURRENT_SOURCE_DIR}/cli/CliSupport.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/NestedLoopSong.cpp)
  c64_add_test(vexoxm_cli_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cli/VexoXMCliTest.cpp ${cliSupport}
    LIBS vexoxm vexoxm_testsong
    LABELS "process")
  c64_add_test(vexoxm_cli_timing_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cli/VexoXMCliTimingTest.cpp ${cliSupport}
    LIBS vexoxm vexoxm_testsong
    LABELS "timing")
  foreach(suite vexoxm_cli_tests vexoxm_cli_timing_tests)
    target_compile_definitions(${suite} PRIVATE VEXOXM_TOOL="$<TARGET_FILE:vexoxm-tool>")
    add_dependencies(${suite} vexoxm-tool)
  endforeach()
endif()
