# A man page per program, made at build time by help2man from the program's
# own --help and --version, so the pages never drift from the programs.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
  message(WARNING "help2man not found: no man pages are made or installed")
  return()
endif()

set(TEMBRIX_MAN_NAME_tembrix "weather statistics of a station and the effectiveness of a ventilation design")
set(TEMBRIX_MAN_NAME_tembrix-window "tembrix in a window of its own")
set(TEMBRIX_MAN_NAME_tembrix-script "run tembrix headless from a key script and dump its screen")
set(TEMBRIX_MAN_NAME_tembrix-prep "turn hourly weather observations into tembrix station files")
set(TEMBRIX_MAN_NAME_tembrix-report "WEI, EEI and their accounting of one design at many stations")

set(man_pages)
foreach(program ${TEMBRIX_PROGRAMS})
  # Compressed without a name or time stamp, as Debian ships man pages.
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${HELP2MAN} --no-info --section=1 "--name=${TEMBRIX_MAN_NAME_${program}}"
            --version-string=${PROJECT_VERSION} "--source=tembrix ${PROJECT_VERSION}"
            --output=${CMAKE_BINARY_DIR}/man/${program}.1 $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${program}.1
    DEPENDS ${program}
    COMMENT "Man page of ${program}"
    VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
