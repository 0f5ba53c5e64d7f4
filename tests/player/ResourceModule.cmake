# The dense song, written at build time and linked into player_tests as the resource
# "densesong", so that loading a module from the executable's own data is tested for real.
add_executable(write-dense-song ${CMAKE_CURRENT_LIST_DIR}/resource/WriteDenseSong.cpp)
target_link_libraries(write-dense-song PRIVATE vexoxm_testsong)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tests/player/densesong.xm
  COMMAND write-dense-song ${CMAKE_BINARY_DIR}/tests/player/densesong.xm
  DEPENDS write-dense-song VERBATIM)
add_custom_target(player_test_densesong DEPENDS ${CMAKE_BINARY_DIR}/tests/player/densesong.xm)
if(TARGET player_tests)
  c64_add_resources(player_tests SCRIPT ${CMAKE_CURRENT_LIST_DIR}/resource/resources.txt
    NAMES densesong DEPENDS player_test_densesong)
endif()
