# Assembles 6502 sources with ca65 and links them with ld65 into one binary.
#
#   c64_assemble(OUTPUT file CONFIG file.cfg SOURCES a.s b.s ... [TARGET name]
#                [CPU 6502|6502X] [INCLUDE dir...] [BININCLUDE dir...] [DEPENDS file...]
#                [BYPRODUCTS file...] [SPACE "AREA:START:END:SEG,SEG" ...])
#
# Writes OUTPUT, plus OUTPUT.map, OUTPUT.lbl (VICE-style labels) and one .lst listing per
# source next to it, for debugging. TARGET (optional) names a custom target that builds it.
# Relative SOURCES and CONFIG are taken from the calling folder. BININCLUDE folders are searched
# by .incbin; BYPRODUCTS name further files the link writes (memory areas with a file of their
# own). SPACE makes the build report the free bytes of those memory areas (cmake/RomSpace.cmake).
find_program(CA65 ca65 REQUIRED)
find_program(LD65 ld65 REQUIRED)

function(c64_assemble)
  cmake_parse_arguments(A "" "OUTPUT;CONFIG;TARGET;CPU" "SOURCES;INCLUDE;BININCLUDE;DEPENDS;BYPRODUCTS;SPACE" ${ARGN})
  if(NOT A_OUTPUT OR NOT A_CONFIG OR NOT A_SOURCES)
    message(FATAL_ERROR "c64_assemble needs OUTPUT, CONFIG and SOURCES")
  endif()
  if(NOT A_CPU)
    set(A_CPU 6502X)
  endif()
  get_filename_component(config ${A_CONFIG} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(outName ${A_OUTPUT} NAME)
  get_filename_component(outDir ${A_OUTPUT} DIRECTORY)
  set(objDir ${outDir}/${outName}.obj)
  file(MAKE_DIRECTORY ${objDir})
  set(incArgs)
  foreach(dir ${A_INCLUDE})
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND incArgs -I ${dir})
  endforeach()
  foreach(dir ${A_BININCLUDE})
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND incArgs --bin-include-dir ${dir})
  endforeach()
  set(objects)
  set(allSources)
  foreach(src ${A_SOURCES})
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(stem ${src} NAME_WE)
    set(obj ${objDir}/${stem}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CA65} --cpu ${A_CPU} ${incArgs} -g -l ${objDir}/${stem}.lst --create-dep ${obj}.d -o ${obj} ${src}
      DEPENDS ${src} ${A_DEPENDS}
      DEPFILE ${obj}.d
      COMMENT "ca65 ${stem}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(spaceReport)
  if(A_SPACE)
    string(JOIN "|" areas ${A_SPACE})
    set(spaceReport COMMAND ${CMAKE_COMMAND} -DMAP=${A_OUTPUT}.map -DAREAS=${areas}
                    -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RomSpace.cmake)
  endif()
  add_custom_command(OUTPUT ${A_OUTPUT} ${A_BYPRODUCTS}
    COMMAND ${LD65} -C ${config} -m ${A_OUTPUT}.map -Ln ${A_OUTPUT}.lbl -o ${A_OUTPUT} ${objects}
    ${spaceReport}
    DEPENDS ${objects} ${config}
    COMMENT "ld65 ${outName}"
    VERBATIM)
  if(A_TARGET)
    add_custom_target(${A_TARGET} DEPENDS ${A_OUTPUT})
  endif()
endfunction()
