# install.cmake -- installing kiro as a desktop game, and undoing that install
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/record.cmake)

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
kiro_bracket(KIRO_BUILD_DIR_CODE ${CMAKE_BINARY_DIR})
kiro_bracket(KIRO_RECORD_SCRIPT_CODE ${CMAKE_SOURCE_DIR}/cmake/install_record.cmake)
install(CODE "set(KIRO_INSTALL_DIRS ${KIRO_INSTALL_DIRS_CODE})
set(KIRO_BUILD_DIR ${KIRO_BUILD_DIR_CODE})
set(KIRO_RECORD_STEP before)
include(${KIRO_RECORD_SCRIPT_CODE})")
# After each step the record is written anew, so an install that stops part-way leaves one of
# what it copied, for the uninstall to take away.
function(kiro_record_checkpoint)
  install(CODE "set(KIRO_RECORD_STEP checkpoint)
include(${KIRO_RECORD_SCRIPT_CODE})")
endfunction()

# What the install puts in place, relative to the prefix: each step below names its file here, and
# the records may name these alone, with the folders on their way.
function(kiro_installs dir name)
  kiro_encode(path "${dir}/${name}")
  set_property(GLOBAL APPEND PROPERTY KIRO_INSTALLED_FILES "${path}")
endfunction()
# kiro_install_file(FILE DIR [NAME]): FILE copied read-only into DIR, as NAME if given.
function(kiro_install_file file dir)
  cmake_path(GET file FILENAME name)
  if(ARGC GREATER 2)
    set(name ${ARGV2})
  endif()
  install(FILES ${file} DESTINATION ${dir} RENAME ${name} PERMISSIONS ${KIRO_READ_ONLY})
  kiro_installs(${dir} ${name})
  kiro_record_checkpoint()
endfunction()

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
  kiro_installs(${dir} kiro)
  kiro_record_checkpoint()
endfunction()
kiro_install_program(kiro ${KIRO_GAME_DIR})
kiro_install_program(kiro_lanzador ${CMAKE_INSTALL_BINDIR})
# The package's letra.ttf is a link to the font of the package it depends on, as Debian asks of
# a program that needs a packaged font; a source install carries a copy.
foreach(file IN LISTS KIRO_RUNTIME_FILES)
  if(NOT (KIRO_DEB AND file STREQUAL "letra.ttf"))
    kiro_install_file(${CMAKE_BINARY_DIR}/${file} ${KIRO_DATA_DIR})
  endif()
endforeach()
if(KIRO_DEB)
  kiro_bracket(KIRO_DATA_DIR_CODE "${KIRO_DATA_DIR}")
  kiro_bracket(KIRO_FONT_PATH_CODE "${KIRO_FONT_PATH}")
  kiro_bracket(KIRO_FONT_LINK_SCRIPT_CODE ${CMAKE_SOURCE_DIR}/cmake/font_link.cmake)
  install(CODE "set(KIRO_DATA_DIR ${KIRO_DATA_DIR_CODE})
set(KIRO_FONT_PATH ${KIRO_FONT_PATH_CODE})
include(${KIRO_FONT_LINK_SCRIPT_CODE})")
  kiro_installs(${KIRO_DATA_DIR} letra.ttf)
  kiro_record_checkpoint()
endif()
kiro_install_file(${KIRO_PACKAGING_BUILD_DIR}/kiro.desktop ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size icon_dir IN ZIP_LISTS KIRO_ICON_SIZES KIRO_ICON_DIRS)
  kiro_install_file(${CMAKE_BINARY_DIR}/kiro-${size}.png ${icon_dir} kiro.png)
endforeach()
kiro_install_file(${KIRO_METAINFO} ${CMAKE_INSTALL_DATADIR}/metainfo)
kiro_install_file(${KIRO_MAN_PAGE} ${CMAKE_INSTALL_MANDIR}/man6)
foreach(file ${KIRO_PACKAGING_BUILD_DIR}/copyright ${KIRO_CHANGELOG}.gz)
  kiro_install_file(${file} ${CMAKE_INSTALL_DOCDIR})
endforeach()

# The uninstall's remover, a program of its own that shares nothing with the game: it removes one
# recorded path at a time, reached by descriptor and through no link. Built with the game, it is
# not installed.
add_executable(kiro_quitar ${CMAKE_SOURCE_DIR}/quitar/quitar.cpp)
set_target_properties(kiro_quitar PROPERTIES OUTPUT_NAME kiro-quitar
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/quitar)

# What the install and the uninstall read from the build folder: the paths the records may name,
# in the records' spelling, and the remover.
get_property(KIRO_INSTALLED_FILES GLOBAL PROPERTY KIRO_INSTALLED_FILES)
kiro_bracket(KIRO_INSTALLED_FILES_CODE "${KIRO_INSTALLED_FILES}")
kiro_bracket(KIRO_QUITAR_CODE "${CMAKE_BINARY_DIR}/quitar/kiro-quitar")
file(WRITE ${CMAKE_BINARY_DIR}/install_paths.cmake
  "# install_paths.cmake -- written by the configure step: what this build installs, for its install and uninstall\n"
  "set(KIRO_INSTALLED_FILES ${KIRO_INSTALLED_FILES_CODE})\n"
  "set(KIRO_QUITAR ${KIRO_QUITAR_CODE})\n")

# `cmake --build build --target uninstall` removes what the installs from this folder put in
# place, prefix by prefix, and refuses after a staged (DESTDIR) install or a package build.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DKIRO_BUILD_DIR=${CMAKE_BINARY_DIR}
    -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the installs from this build folder put in place" VERBATIM)
add_dependencies(uninstall kiro_quitar)
