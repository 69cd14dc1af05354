# deb.cmake -- the build of the Debian package: Debian's hardening flags, paths kept out of the binary, /usr/games
# The build type None adds no flags of its own, so the package gets exactly Debian's (as debhelper does).
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE None)
endif()

# Every hardening feature, unless the builder chose others in DEB_BUILD_MAINT_OPTIONS. dpkg's own
# map of the folder it runs in would come inside a string of flags, where a space or a quote in
# that path breaks the build; the same maps are given below, each as one argument.
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(KIRO_MAINT_OPTIONS "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
  set(KIRO_MAINT_OPTIONS hardening=+all)
endif()
string(APPEND KIRO_MAINT_OPTIONS " reproducible=-fixfilepath,-fixdebugpath")
find_program(KIRO_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
function(kiro_buildflags out_var flag)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${KIRO_MAINT_OPTIONS}
      ${KIRO_DPKG_BUILDFLAGS} --get ${flag}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(${out_var} "${flags}" PARENT_SCOPE)
endfunction()
kiro_buildflags(KIRO_DEB_CPPFLAGS CPPFLAGS)
kiro_buildflags(KIRO_DEB_CXXFLAGS CXXFLAGS)
kiro_buildflags(KIRO_DEB_LDFLAGS LDFLAGS)

# The folders of the sources and of the build become "." in the debug information the build id is
# computed over, so two builds in different folders make the same program; the build folder's map
# comes last, as it wins where it lies inside the sources.
string(APPEND CMAKE_CXX_FLAGS " ${KIRO_DEB_CPPFLAGS} ${KIRO_DEB_CXXFLAGS}")
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${KIRO_DEB_LDFLAGS}")

# Debian puts a game's programs in /usr/games; a source install keeps bin/ unless told otherwise.
set(CMAKE_INSTALL_BINDIR games CACHE PATH "User executables (games/ for the Debian package)")
