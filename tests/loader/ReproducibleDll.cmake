# Builds sharedthing.dll twice, each from its own copy of the sources in folders of different
# depth and name (as two clones would), and checks that both are byte for byte the library
# the build made.
string(RANDOM LENGTH 8 suffix)
set(root "/tmp/c64show-reproducible-${suffix}")
set(folders "${root}/a" "${root}/a much/longer folder/name")
foreach(folder ${folders})
  file(MAKE_DIRECTORY "${folder}/out")
  file(COPY ${SOURCE_DIR}/sharedthing.c ${SOURCE_DIR}/sharedthing.def ${SOURCE_DIR}/SharedBlockLayout.h
       DESTINATION "${folder}")
  execute_process(
    COMMAND ${GCC} ${FLAGS} -e DllMain -o "${folder}/out/sharedthing.dll"
            "${folder}/sharedthing.c" "${folder}/sharedthing.def" -lkernel32
    WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE "${root}")
    message(FATAL_ERROR "building in ${folder} failed")
  endif()
  file(SHA256 "${folder}/out/sharedthing.dll" copy)
  list(APPEND hashes ${copy})
endforeach()
file(SHA256 "${BUILT}" built)
file(REMOVE_RECURSE "${root}")
foreach(copy ${hashes})
  if(NOT copy STREQUAL built)
    message(FATAL_ERROR "a build in another folder differs: ${copy} vs ${built}")
  endif()
endforeach()
