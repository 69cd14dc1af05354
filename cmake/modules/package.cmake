# package.cmake -- the Debian package with CPack, from a build configured with -DKIRO_DEB=ON
# `cmake --build FOLDER --target deb`: the install under /usr, its library dependencies computed
# by dpkg-shlibdeps, and the font's package, whose font letra.ttf links to.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kiro)
set(CPACK_PACKAGE_VENDOR "${KIRO_DEVELOPERS}")
set(CPACK_PACKAGE_CONTACT "${KIRO_MAINTAINER}")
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
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KIRO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${KIRO_FONT_PACKAGE})

# Read by cpack when it runs: it refuses a build without Debian's flags or a umask that would show
# in the package, and dates the package's files at the last commit (or, where git cannot say, at
# the date NEWS gives this version) unless SOURCE_DATE_EPOCH says otherwise.
find_package(Git QUIET)
kiro_bracket(KIRO_GIT_CODE "${GIT_EXECUTABLE}")
kiro_bracket(KIRO_SOURCE_DIR_CODE "${CMAKE_SOURCE_DIR}")
kiro_bracket(KIRO_BINARY_DIR_CODE "${CMAKE_BINARY_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/kiro-cpack.cmake)
configure_file(${CMAKE_SOURCE_DIR}/cmake/templates/cpack.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
include(CPack)

# cpack writes the package's own members with the modes the umask gives; under 022 they are the
# modes Debian's tools give them, whoever builds. It stages in a temporary folder of its own, whose
# path holds nothing cpack would read as a pattern, and the package comes back to the build folder.
string(CONCAT KIRO_DEB_SCRIPT [[umask 022 && stage=$(mktemp -d -t kiro-deb.XXXXXX) && ]]
  [[trap 'rm -rf --one-file-system -- "$stage"' EXIT && "$0" -B "$stage" && ]]
  [[for deb in "$stage"/*.deb; do mv -f -- "$deb" . && echo "The package: $PWD/${deb##*/}"; done]])
add_custom_target(deb COMMAND sh -c "${KIRO_DEB_SCRIPT}" ${CMAKE_CPACK_COMMAND}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR} COMMENT "Building the Debian package" VERBATIM)
add_dependencies(deb kiro assets documents)
