# Installing: `cmake --install build [--prefix DIR]` puts the four programs a person uses on the
# PATH with a manual page each, the desktop entries (c64emu's names the disk and program file
# types it opens), the icon and the README. `cpack -G DEB` in the build folder makes a Debian
# package of the same files, its dependencies found from the libraries the programs link.
include(GNUInstallDirs)

set(installedPrograms c64show c64emu vexoxm-tool d64)
install(TARGETS ${installedPrograms} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(C64SHOW_INSTALL_TOOLS)
  install(TARGETS c64emu-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Manual pages from the programs' own --help, so that the two never differ.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(manPages)
  foreach(entry "c64show:a Commodore 64 demo show in 3D with a live emulated C64"
                "c64emu:a Commodore 64 emulator with its 1541 floppy drive"
                "vexoxm-tool:play, render and inspect tracker modules (XM, MOD)"
                "d64:make, list and change Commodore 1541 disk images")
    string(FIND "${entry}" ":" colon)
    string(SUBSTRING "${entry}" 0 ${colon} target)
    math(EXPR start "${colon} + 1")
    string(SUBSTRING "${entry}" ${start} -1 summary)
    get_target_property(program ${target} OUTPUT_NAME)
    if(NOT program)
      set(program ${target})
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${summary}
              --version-string=${PROJECT_VERSION} --output=${page} $<TARGET_FILE:${target}>
      DEPENDS ${target}
      COMMENT "Manual page of ${program}"
      VERBATIM)
    list(APPEND manPages ${page})
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${manPages})
  install(FILES ${manPages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual pages are made (scripts/setup installs it)")
endif()

set(desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop}/c64show.desktop ${desktop}/c64emu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/c64emu-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME c64emu.xml)
install(FILES ${desktop}/c64show.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME c64show)
set(CPACK_PACKAGE_VENDOR "c64show")
set(CPACK_PACKAGE_CONTACT "c64show developers <c64show@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A Commodore 64 demo show in 3D, its emulator and module player")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Mesa's drivers are loaded at run time, never linked: the show needs them on a machine without a GPU driver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
include(CPack)
