# game.cmake -- the game's three units, as the program is made of them and as the tests, benchmarks and fuzzers drive them

# kiro_game_units([SUFFIX S] [OPTIONS FLAG...] [MAIN_OPTIONS FLAG...]) defines these, each name
# followed by S, and each built only for what uses it:
#   main, lienzo_juego, glifo  the program's units as object libraries; lienzo_juego is the
#                              graphics layer as the game has it, whose F1 toggles the window
#                              through the window manager
#   lienzo                     the stand-alone graphics layer, whose full-screen switch sets a new
#                              video mode
#   juego, juego_lienzo        the three units with either layer and the program's entry renamed
#                              kiro_main, so that a test, a benchmark or a fuzzer can call every
#                              function, with the game's screen on SDL's dummy drivers for them
#                              (tests/sin_ventana.h)
# The libraries hold the program's own objects of lienzo and glifo, so only main.cpp is compiled
# twice. OPTIONS compile all of them and whatever links juego or juego_lienzo; MAIN_OPTIONS
# main.cpp alone.
function(kiro_game_units)
  cmake_parse_arguments(PARSE_ARGV 0 KIRO "" "SUFFIX" "OPTIONS;MAIN_OPTIONS")
  set(s "${KIRO_SUFFIX}")
  set(src ${CMAKE_SOURCE_DIR}/src)
  add_library(main${s} OBJECT EXCLUDE_FROM_ALL ${src}/main.cpp)
  add_library(kiro_main${s} OBJECT EXCLUDE_FROM_ALL ${src}/main.cpp)
  target_compile_definitions(kiro_main${s} PRIVATE main=kiro_main)
  add_library(lienzo${s} OBJECT EXCLUDE_FROM_ALL ${src}/lienzo.cpp)
  add_library(lienzo_juego${s} OBJECT EXCLUDE_FROM_ALL ${src}/lienzo.cpp)
  target_compile_definitions(lienzo_juego${s} PRIVATE LIENZO_WM_TOGGLE)
  add_library(glifo${s} OBJECT EXCLUDE_FROM_ALL ${src}/glifo.cpp)
  add_library(sin_ventana${s} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/sin_ventana.cpp)
  foreach(unit main lienzo lienzo_juego glifo kiro_main sin_ventana)
    target_link_libraries(${unit}${s} PUBLIC PkgConfig::SDL)
    target_include_directories(${unit}${s} PUBLIC ${src})
    target_compile_options(${unit}${s} PRIVATE ${KIRO_OPTIONS})
  endforeach()
  foreach(unit main kiro_main)
    target_compile_options(${unit}${s} PRIVATE ${KIRO_MAIN_OPTIONS})
  endforeach()

  set(libraries juego juego_lienzo)
  set(layers lienzo_juego lienzo)
  foreach(library layer IN ZIP_LISTS libraries layers)
    add_library(${library}${s} STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:kiro_main${s}>
      $<TARGET_OBJECTS:${layer}${s}> $<TARGET_OBJECTS:glifo${s}> $<TARGET_OBJECTS:sin_ventana${s}>)
    target_include_directories(${library}${s} PUBLIC ${src} ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${library}${s} PUBLIC PkgConfig::SDL)
    target_compile_options(${library}${s} PUBLIC ${KIRO_OPTIONS})
  endforeach()
endfunction()
