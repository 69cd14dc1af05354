# install.cmake -- installing kiro as a desktop game, and packaging it as a .deb with CPack
include(GNUInstallDirs)

# The game reads these from its working directory; the launcher links them into the player's
# folder, which also holds the high scores, so the installed copies stay read-only.
set(KIRO_RUNTIME_FILES nave0.jpg nave.png letra.ttf acomer4.wav adisparo.wav amuerte.wav
    avolver.wav aover.wav ainit.wav abeep.wav)
set(KIRO_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kiro)
set(KIRO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kiro)
set(KIRO_APP_ID org.example.kiro)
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
list(JOIN KIRO_RUNTIME_FILES " " KIRO_RUNTIME_FILES_SH)
configure_file(${KIRO_PACKAGING_DIR}/kiro.in ${KIRO_PACKAGING_BUILD_DIR}/kiro @ONLY)

# Debian wants manual pages compressed, without a time stamp so builds repeat byte for byte.
find_program(KIRO_GZIP gzip REQUIRED)
set(KIRO_MAN_PAGE ${KIRO_PACKAGING_BUILD_DIR}/kiro.6.gz)
add_custom_command(OUTPUT ${KIRO_MAN_PAGE}
  COMMAND ${KIRO_GZIP} -9 -n -c ${KIRO_PACKAGING_DIR}/kiro.6 > ${KIRO_MAN_PAGE}
  DEPENDS ${KIRO_PACKAGING_DIR}/kiro.6
  COMMENT "Compressing the manual page")
add_custom_target(man_page ALL DEPENDS ${KIRO_MAN_PAGE})

set(KIRO_READ_ONLY OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Folders every user can enter, whatever the umask of whoever installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS kiro RUNTIME DESTINATION ${KIRO_GAME_DIR})
install(PROGRAMS ${KIRO_PACKAGING_BUILD_DIR}/kiro DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM KIRO_RUNTIME_FILES PREPEND ${CMAKE_BINARY_DIR}/ OUTPUT_VARIABLE KIRO_RUNTIME_PATHS)
install(FILES ${KIRO_RUNTIME_PATHS} DESTINATION ${KIRO_DATA_DIR} PERMISSIONS ${KIRO_READ_ONLY})
install(FILES ${KIRO_PACKAGING_DIR}/kiro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  PERMISSIONS ${KIRO_READ_ONLY})
foreach(size 64 128)
  install(FILES ${CMAKE_BINARY_DIR}/kiro-${size}.png RENAME kiro.png PERMISSIONS ${KIRO_READ_ONLY}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KIRO_PACKAGING_DIR}/${KIRO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo PERMISSIONS ${KIRO_READ_ONLY})
install(FILES ${KIRO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 PERMISSIONS ${KIRO_READ_ONLY})

# `cpack -G DEB` in the build folder: the same install under /usr, its library dependencies
# computed by dpkg-shlibdeps; the font is the copy in the package, so no font package is needed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kiro)
set(CPACK_PACKAGE_VENDOR "The kiro developers")
set(CPACK_PACKAGE_CONTACT "The kiro developers <kiro-dev@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small single-player arcade shooter")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Steer your ship on the left of the screen and shoot to the right, where\n"
  "waves of fourteen enemies fly in from the right in two columns, drift,\n"
  "bounce and come back until they are shot or ram you. Every cleared wave\n"
  "makes the next one faster. The five best scores are kept for each player\n"
  "in ~/.local/share/kiro.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.org/kiro)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
