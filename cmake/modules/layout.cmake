# layout.cmake -- where the install puts the game and its run-time files, and how the installed launcher finds them
include(GNUInstallDirs)

# The game reads its run-time files (KIRO_RUNTIME_FILES) from its working directory; the launcher
# links them into the player's folder, which also holds the high scores, so the installed copies
# stay read-only. They lie in share/games/kiro, apart from the player's folder even when the prefix
# is ~/.local.
set(KIRO_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kiro)
set(KIRO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/kiro)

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
