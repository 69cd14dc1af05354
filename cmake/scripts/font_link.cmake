# font_link.cmake -- run by the install of a package build: letra.ttf as a link to the font of the package it depends on
# KIRO_DATA_DIR is the game's data folder (relative to the prefix), KIRO_FONT_PATH the font's
# absolute path. Debian asks for a relative link within one top folder, an absolute one across.
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
  OUTPUT_VARIABLE prefix)
cmake_path(ABSOLUTE_PATH KIRO_DATA_DIR BASE_DIRECTORY "${prefix}" NORMALIZE OUTPUT_VARIABLE data_dir)
string(REGEX MATCH "^/[^/]*" data_top "${data_dir}")
string(REGEX MATCH "^/[^/]*" font_top "${KIRO_FONT_PATH}")
if(data_top STREQUAL font_top)
  file(RELATIVE_PATH target "${data_dir}" "${KIRO_FONT_PATH}")
else()
  set(target "${KIRO_FONT_PATH}")
endif()
set(link "$ENV{DESTDIR}${data_dir}/letra.ttf")
message(STATUS "Installing: ${link} -> ${target}")
file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
