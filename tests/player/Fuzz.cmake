# libFuzzer target for the module readers and the mixer; its corpus is replayed by every build's tests.
# The module's sources are compiled into the target itself, so that libFuzzer's coverage
# instrumentation sees them (a linked library would be uninstrumented); the library gives
# the rest of the player.
set(moduleFuzzSources)
foreach(name Channel ChannelEffects Envelopes Filter Instrument InterpolationTables Macros MixerRoutines
             MixerSelect MODReader Module ModuleReader ModuleStream Pattern PitchModel PlayerCore ResourceLoader
             Sample Sequencer SongTimeline VoiceDriver VoiceUpdate XMReader)
  list(APPEND moduleFuzzSources ${CMAKE_SOURCE_DIR}/player/${name}.cpp)
endforeach()
c64_add_fuzzer(vexoxm_load_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/LoadFuzzer.cpp ${moduleFuzzSources}
  LIBS vexoxm platform
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus)
