# libFuzzer target for the module readers and the mixer; its corpus is replayed by every build's tests.
c64_add_fuzzer(vexoxm_load_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/LoadFuzzer.cpp
  LIBS vexoxm platform
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus)
