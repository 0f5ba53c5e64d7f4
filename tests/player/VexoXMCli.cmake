# The vexoxm command line, run as a real process on modules the test writes. What depends on
# the clock (play on the real-time silent device) is a suite of its own with label timing
# (one label: a list of labels does not reach the discovered tests).
if(TARGET vexoxm-tool)
  add_library(vexoxm_cli_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/cli/CliSupport.cpp)
  target_link_libraries(vexoxm_cli_support PUBLIC player_test_songs GTest::gtest)
  target_compile_definitions(vexoxm_cli_support PRIVATE VEXOXM_TOOL="$<TARGET_FILE:vexoxm-tool>")
  c64_add_test(vexoxm_cli_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cli/VexoXMCliTest.cpp
    LIBS vexoxm_cli_support
    LABELS "process")
  c64_add_test(vexoxm_cli_timing_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cli/VexoXMCliTimingTest.cpp
    LIBS vexoxm_cli_support
    LABELS "timing")
  foreach(suite vexoxm_cli_tests vexoxm_cli_timing_tests)
    target_compile_definitions(${suite} PRIVATE VEXOXM_TOOL="$<TARGET_FILE:vexoxm-tool>")
    add_dependencies(${suite} vexoxm-tool)
  endforeach()
endif()
