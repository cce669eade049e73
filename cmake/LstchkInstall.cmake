# The manual, the install rules and the packages: a Debian package on a
# POSIX host, a zip of lstchk.exe, its plain-text manual, the replace
# script and the copyright file for Windows.

include(GNUInstallDirs)

# One page source for both hosts: the register WN chooses the Windows
# sections (the break, the Task Scheduler, .cmd scripts) or the POSIX ones
# (signals, environment, cron).
if(WIN32)
  set(LSTCHK_WINDOWS_MANUAL 1)
else()
  set(LSTCHK_WINDOWS_MANUAL 0)
endif()
configure_file(${PROJECT_SOURCE_DIR}/lstchk.1.in ${PROJECT_BINARY_DIR}/lstchk.1 @ONLY)

# Every file installed is stripped, by `cmake --install` and by cpack alike:
# an operator has no use for the symbols.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")

if(WIN32)
  # A Windows board has no man: the manual goes beside lstchk.exe as plain
  # text with CR LF line ends, formatted here from the same page (col -bx
  # takes out the overstrikes that stand for bold and underline).
  find_program(LSTCHK_GROFF groff REQUIRED)
  find_program(LSTCHK_COL col REQUIRED)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/lstchk.txt
    COMMAND ${LSTCHK_GROFF} -Tascii -P-c -man ${PROJECT_BINARY_DIR}/lstchk.1 | ${LSTCHK_COL} -bx
            > ${PROJECT_BINARY_DIR}/lstchk-lf.txt
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/lstchk-lf.txt
            -DOUT=${PROJECT_BINARY_DIR}/lstchk.txt -P ${PROJECT_SOURCE_DIR}/cmake/CrLf.cmake
    DEPENDS ${PROJECT_BINARY_DIR}/lstchk.1 ${PROJECT_SOURCE_DIR}/cmake/CrLf.cmake
    VERBATIM)
  add_custom_target(lstchk_manual_text ALL DEPENDS ${PROJECT_BINARY_DIR}/lstchk.txt)
  # The replace script and the copyright file with CR LF too: cmd reads a
  # script with LF line ends wrongly (its labels and jumps), Notepad of old
  # shows such a text as one line.
  set(lstchk_windows_texts)
  foreach(pair "contrib/lstchk-replace.cmd=lstchk-replace.cmd" "contrib/copyright=copyright.txt")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/${target}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${source}
              -DOUT=${PROJECT_BINARY_DIR}/${target} -P ${PROJECT_SOURCE_DIR}/cmake/CrLf.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/CrLf.cmake
      VERBATIM)
    list(APPEND lstchk_windows_texts ${PROJECT_BINARY_DIR}/${target})
  endforeach()
  add_custom_target(lstchk_windows_texts ALL DEPENDS ${lstchk_windows_texts})
  install(TARGETS lstchk RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/lstchk.txt ${lstchk_windows_texts} DESTINATION .)
else()
  configure_file(${PROJECT_SOURCE_DIR}/lstchk-replace.1.in ${PROJECT_BINARY_DIR}/lstchk-replace.1
                 @ONLY)
  install(TARGETS lstchk lstchk-replace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The pages compressed as Debian has them: gzip -9n keeps no name or time
  # in the header, so one page always gives the same bytes. man reads them
  # so under /usr/local as well.
  configure_file(${PROJECT_SOURCE_DIR}/contrib/changelog.Debian.in
                 ${PROJECT_BINARY_DIR}/changelog.Debian @ONLY)
  find_program(LSTCHK_GZIP gzip REQUIRED)
  set(compressed)
  foreach(file lstchk.1 lstchk-replace.1 changelog.Debian)
    set(source ${PROJECT_BINARY_DIR}/${file})
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/${file}.gz
      COMMAND ${LSTCHK_GZIP} -9nc ${source} > ${PROJECT_BINARY_DIR}/${file}.gz
      DEPENDS ${source}
      VERBATIM)
    list(APPEND compressed ${PROJECT_BINARY_DIR}/${file}.gz)
  endforeach()
  add_custom_target(lstchk_compressed_docs ALL DEPENDS ${compressed})
  install(FILES ${PROJECT_BINARY_DIR}/lstchk.1.gz ${PROJECT_BINARY_DIR}/lstchk-replace.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The package's own documents go into the package alone: an install by
  # hand would leave their folder behind when its manifest is removed.
  install(FILES ${PROJECT_SOURCE_DIR}/contrib/copyright ${PROJECT_BINARY_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT package_documents EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};lstchk;Unspecified;/"
      "${PROJECT_BINARY_DIR};lstchk;package_documents;/")
endif()

set(CPACK_PACKAGE_NAME lstchk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "LSTCHK")
set(CPACK_PACKAGE_CONTACT "LSTCHK developers <lstchk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "check a board's FMS file listing against its download directories")
set(CPACK_PACKAGE_DESCRIPTION
    "lstchk reads the master file listing of a bulletin board (an FMS listing), looks for every listed file in up to 50 download directories and writes a new listing of the files found, with their sizes brought up to date, and a trash file of those not found. The listing itself is never changed.")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The dependencies come from the program's shared libraries
  # (dpkg-shlibdeps, of dpkg-dev).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
