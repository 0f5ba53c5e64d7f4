# A reader's fuzz target: one LLVMFuzzerTestOneInput in SOURCES, the reader taken from LIBS.
#
#   c64_add_fuzzer(name SOURCES file... [LIBS lib...] [CORPUS dir])
#
# Every build gets name_replay, which runs the entry point over each file of CORPUS, and a
# ctest test (label unit) that does so: the sanitizer build then replays the corpus under
# ASan and UBSan. With C64SHOW_FUZZ=ON (clang) the real libFuzzer binary `name` is built too;
# that build compiles everything with libFuzzer's coverage hooks, so the linked libraries are
# seen by the fuzzer as well as the entry point.
add_library(fuzz_replay_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/fuzz/ReplayMain.cpp)

function(c64_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_replay ${F_SOURCES})
  target_link_libraries(${name}_replay PRIVATE fuzz_replay_main ${F_LIBS})
  if(F_CORPUS)
    add_test(NAME ${name}_corpus COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_corpus PROPERTIES LABELS unit TIMEOUT 600)
    set_property(GLOBAL APPEND PROPERTY C64SHOW_UNIT_TARGETS ${name}_replay)
  endif()
  if(C64SHOW_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "C64SHOW_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
  endif()
endfunction()
