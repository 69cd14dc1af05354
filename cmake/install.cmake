# install.cmake -- installing kiro as a desktop game, and undoing that install
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/quote.cmake)

# The game reads these from its working directory; the launcher links them into the player's
# folder, which also holds the high scores, so the installed copies stay read-only. They lie in
# share/games/kiro, apart from the player's folder even when the prefix is ~/.local.
set(KIRO_RUNTIME_FILES nave0.jpg nave.png letra.ttf acomer4.wav adisparo.wav amuerte.wav
    avolver.wav aover.wav ainit.wav abeep.wav)
set(KIRO_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kiro)
set(KIRO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/kiro)
set(KIRO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(KIRO_PACKAGING_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)

# How the launcher finds an installed folder: relative to its own when both lie under the
# prefix, so DESTDIR staging and a moved prefix work; absolute when the layout puts one outside.
function(kiro_path_from_bindir out_var dir)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${dir}")
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE path)
  else()
    file(RELATIVE_PATH path "/${CMAKE_INSTALL_BINDIR}" "/${dir}")
  endif()
  set(${out_var} "${path}" PARENT_SCOPE)
endfunction()
kiro_path_from_bindir(KIRO_LAUNCHER_TO_GAME "${KIRO_GAME_DIR}")
kiro_path_from_bindir(KIRO_LAUNCHER_TO_DATA "${KIRO_DATA_DIR}")
list(JOIN KIRO_RUNTIME_FILES " " KIRO_RUNTIME_FILES_WORDS)
# kiro_launcher_layout(TARGET): the launcher TARGET finds the installed game as this install lays it.
function(kiro_launcher_layout target)
  target_compile_definitions(${target} PRIVATE KIRO_VERSION="${PROJECT_VERSION}"
    KIRO_A_JUEGO="${KIRO_LAUNCHER_TO_GAME}" KIRO_A_DATOS="${KIRO_LAUNCHER_TO_DATA}"
    KIRO_ARCHIVOS="${KIRO_RUNTIME_FILES_WORDS}")
endfunction()
kiro_launcher_layout(kiro_lanzador)

# One list of keywords for the menu entry and the software centres.
set(KIRO_KEYWORDS shooter arcade space ship)
list(JOIN KIRO_KEYWORDS ";" KIRO_DESKTOP_KEYWORDS)
string(APPEND KIRO_DESKTOP_KEYWORDS ";")
list(TRANSFORM KIRO_KEYWORDS REPLACE "(.+)" "    <keyword>\\1</keyword>" OUTPUT_VARIABLE KIRO_METAINFO_KEYWORDS)
list(JOIN KIRO_METAINFO_KEYWORDS "\n" KIRO_METAINFO_KEYWORDS)
set(KIRO_METAINFO ${KIRO_PACKAGING_BUILD_DIR}/${KIRO_APP_ID}.metainfo.xml)
configure_file(${KIRO_PACKAGING_DIR}/kiro.desktop.in ${KIRO_PACKAGING_BUILD_DIR}/kiro.desktop @ONLY)
configure_file(${KIRO_PACKAGING_DIR}/metainfo.xml.in ${KIRO_METAINFO} @ONLY)
configure_file(${KIRO_PACKAGING_DIR}/kiro.6.in ${KIRO_PACKAGING_BUILD_DIR}/kiro.6 @ONLY)
# The font's part of the copyright comes last; the package, which links the font rather than
# carrying a copy, leaves it out.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KIRO_PACKAGING_DIR}/copyright.in)
file(READ ${KIRO_PACKAGING_DIR}/copyright.in KIRO_COPYRIGHT)
if(KIRO_DEB)
  string(FIND "${KIRO_COPYRIGHT}" "\nFiles: */letra.ttf\n" KIRO_FONT_COPYRIGHT_AT)
  if(KIRO_FONT_COPYRIGHT_AT EQUAL -1)
    message(FATAL_ERROR "packaging/copyright.in has no part 'Files: */letra.ttf'")
  endif()
  string(SUBSTRING "${KIRO_COPYRIGHT}" 0 ${KIRO_FONT_COPYRIGHT_AT} KIRO_COPYRIGHT)
  string(REGEX REPLACE "\n+$" "\n" KIRO_COPYRIGHT "${KIRO_COPYRIGHT}")
endif()
file(CONFIGURE OUTPUT ${KIRO_PACKAGING_BUILD_DIR}/copyright CONTENT "${KIRO_COPYRIGHT}" @ONLY)

# Debian wants the manual page and the changelog compressed, without a time stamp so builds
# repeat byte for byte; the changelog is NEWS in Debian's form.
find_program(KIRO_GZIP gzip REQUIRED)
set(KIRO_MAN_PAGE ${KIRO_PACKAGING_BUILD_DIR}/kiro.6.gz)
set(KIRO_CHANGELOG ${KIRO_PACKAGING_BUILD_DIR}/changelog)
add_custom_command(OUTPUT ${KIRO_MAN_PAGE}
  COMMAND ${KIRO_GZIP} -9 -n -k -f ${KIRO_PACKAGING_BUILD_DIR}/kiro.6
  DEPENDS ${KIRO_PACKAGING_BUILD_DIR}/kiro.6
  COMMENT "Compressing the manual page" VERBATIM)
add_custom_command(OUTPUT ${KIRO_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -DNEWS=${CMAKE_SOURCE_DIR}/NEWS -DCHANGELOG=${KIRO_CHANGELOG}
    "-DMAINTAINER=${KIRO_MAINTAINER}" -P ${CMAKE_SOURCE_DIR}/cmake/changelog.cmake
  COMMAND ${KIRO_GZIP} -9 -n -f ${KIRO_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/NEWS ${CMAKE_SOURCE_DIR}/cmake/changelog.cmake
  COMMENT "Writing the changelog from NEWS" VERBATIM)
add_custom_target(documents ALL DEPENDS ${KIRO_MAN_PAGE} ${KIRO_CHANGELOG}.gz)

# Folders every user can enter, whatever the umask of whoever installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(KIRO_READ_ONLY OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The folders the install writes into; the uninstall removes those the install made, once empty.
set(KIRO_ICON_DIRS)
foreach(size ${KIRO_ICON_SIZES})
  list(APPEND KIRO_ICON_DIRS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
set(KIRO_INSTALL_DIRS ${CMAKE_INSTALL_BINDIR} ${KIRO_GAME_DIR} ${KIRO_DATA_DIR}
    ${CMAKE_INSTALL_DATADIR}/applications ${KIRO_ICON_DIRS} ${CMAKE_INSTALL_DATADIR}/metainfo
    ${CMAKE_INSTALL_MANDIR}/man6 ${CMAKE_INSTALL_DOCDIR})
# The code run by the install names its paths in bracket arguments, which take them as they are.
kiro_bracket(KIRO_INSTALL_DIRS_CODE "${KIRO_INSTALL_DIRS}")
kiro_bracket(KIRO_INSTALL_RECORD_CODE ${CMAKE_BINARY_DIR}/install_record.cmake)
kiro_bracket(KIRO_RECORD_SCRIPT_CODE ${CMAKE_SOURCE_DIR}/cmake/install_record.cmake)
install(CODE "set(KIRO_INSTALL_DIRS ${KIRO_INSTALL_DIRS_CODE})
set(KIRO_INSTALL_RECORD ${KIRO_INSTALL_RECORD_CODE})
set(KIRO_RECORD_STEP before)
include(${KIRO_RECORD_SCRIPT_CODE})")

# A stripped program keeps no compiler notes either, as Debian's own packages do.
kiro_bracket(KIRO_STRIP_CODE "${CMAKE_STRIP}")
function(kiro_install_program target dir)
  install(TARGETS ${target} RUNTIME DESTINATION ${dir})
  kiro_bracket(dir_code "${dir}")
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  set(dir ${dir_code})
  execute_process(COMMAND ${KIRO_STRIP_CODE} --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${dir}/kiro\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
endfunction()
kiro_install_program(kiro ${KIRO_GAME_DIR})
kiro_install_program(kiro_lanzador ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM KIRO_RUNTIME_FILES PREPEND ${CMAKE_BINARY_DIR}/ OUTPUT_VARIABLE KIRO_RUNTIME_PATHS)
# The package's letra.ttf is a link to the font of the package it depends on, as Debian asks of
# a program that needs a packaged font; a source install carries a copy.
if(KIRO_DEB)
  list(REMOVE_ITEM KIRO_RUNTIME_PATHS ${CMAKE_BINARY_DIR}/letra.ttf)
endif()
install(FILES ${KIRO_RUNTIME_PATHS} DESTINATION ${KIRO_DATA_DIR} PERMISSIONS ${KIRO_READ_ONLY})
if(KIRO_DEB)
  kiro_bracket(KIRO_DATA_DIR_CODE "${KIRO_DATA_DIR}")
  kiro_bracket(KIRO_FONT_PATH_CODE "${KIRO_FONT_PATH}")
  kiro_bracket(KIRO_FONT_LINK_SCRIPT_CODE ${CMAKE_SOURCE_DIR}/cmake/font_link.cmake)
  install(CODE "set(KIRO_DATA_DIR ${KIRO_DATA_DIR_CODE})
set(KIRO_FONT_PATH ${KIRO_FONT_PATH_CODE})
include(${KIRO_FONT_LINK_SCRIPT_CODE})")
endif()
install(FILES ${KIRO_PACKAGING_BUILD_DIR}/kiro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  PERMISSIONS ${KIRO_READ_ONLY})
foreach(size icon_dir IN ZIP_LISTS KIRO_ICON_SIZES KIRO_ICON_DIRS)
  install(FILES ${CMAKE_BINARY_DIR}/kiro-${size}.png RENAME kiro.png PERMISSIONS ${KIRO_READ_ONLY}
    DESTINATION ${icon_dir})
endforeach()
install(FILES ${KIRO_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo PERMISSIONS ${KIRO_READ_ONLY})
install(FILES ${KIRO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 PERMISSIONS ${KIRO_READ_ONLY})
install(FILES ${KIRO_PACKAGING_BUILD_DIR}/copyright ${KIRO_CHANGELOG}.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} PERMISSIONS ${KIRO_READ_ONLY})

# The record's second half, after the last file: what this install put where.
install(CODE "set(KIRO_RECORD_STEP after)
include(${KIRO_RECORD_SCRIPT_CODE})")

# `cmake --build build --target uninstall` removes what the last install from this folder put in
# place, and refuses after a staged (DESTDIR) install or a package build.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DKIRO_INSTALL_RECORD=${CMAKE_BINARY_DIR}/install_record.cmake
    -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the last install from this build folder put in place" VERBATIM)
