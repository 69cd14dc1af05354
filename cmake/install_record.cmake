# install_record.cmake -- run by the install, before and after its files: the modes of the folders it made, and the record the uninstall reads
# KIRO_RECORD_STEP is "before" or "after"; KIRO_INSTALL_DIRS lists the folders written into,
# relative to the prefix; KIRO_INSTALL_RECORD is the record's path in the build folder.
include("${CMAKE_CURRENT_LIST_DIR}/quote.cmake")

# CMake keeps the installed files in a list, whose items a ";" would split, so such a path could
# neither be recorded nor removed; it is refused before anything is copied.
if(KIRO_RECORD_STEP STREQUAL "before" AND "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES ";")
  message(FATAL_ERROR "the install path '$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}' holds a ';', which "
    "CMake's list of installed files cannot hold; nothing was installed. Choose another prefix.")
endif()

# A relative prefix or DESTDIR is taken from the folder the install runs in, as CMake's own
# install takes it.
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
  OUTPUT_VARIABLE kiro_prefix)
set(kiro_root "$ENV{DESTDIR}${kiro_prefix}")
cmake_path(ABSOLUTE_PATH kiro_root BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")

# In CMake's lists a bracket groups what follows up to its partner, so paths go into lists with
# their brackets (and the escape's own "%") spelt out.
function(kiro_encode out_var path)
  string(REPLACE "%" "%25" path "${path}")
  string(REPLACE "[" "%5B" path "${path}")
  string(REPLACE "]" "%5D" path "${path}")
  set(${out_var} "${path}" PARENT_SCOPE)
endfunction()
function(kiro_decode out_var path)
  string(REPLACE "%5D" "]" path "${path}")
  string(REPLACE "%5B" "[" path "${path}")
  string(REPLACE "%25" "%" path "${path}")
  set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

# The folders the install is to make for one of its folders: it and those above it, up to the
# first that is already there.
function(kiro_absent_folders out_var dir)
  set(folders)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${kiro_root}" NORMALIZE OUTPUT_VARIABLE path)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  while(NOT path STREQUAL "" AND NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    kiro_encode(folder "${path}")
    list(APPEND folders "${folder}")
    cmake_path(GET path PARENT_PATH parent)
    if(parent STREQUAL path)
      break()
    endif()
    set(path "${parent}")
  endwhile()
  set(${out_var} ${folders} PARENT_SCOPE)
endfunction()

if(KIRO_RECORD_STEP STREQUAL "before")
  set(KIRO_FOLDERS_ABSENT)
  foreach(dir IN LISTS KIRO_INSTALL_DIRS)
    kiro_absent_folders(folders "${dir}")
    list(APPEND KIRO_FOLDERS_ABSENT ${folders})
  endforeach()
  list(REMOVE_DUPLICATES KIRO_FOLDERS_ABSENT)
  return()
endif()

# Only the folders this install made get their mode, 0755 whatever the umask; one that was there,
# such as a private home folder above a staged prefix, keeps its own.
foreach(folder IN LISTS KIRO_FOLDERS_ABSENT)
  kiro_decode(folder "${folder}")
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endif()
endforeach()

# A staged install or a package build lands elsewhere than its paths say; nothing of it is to be
# removed from the real paths.
if("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
  set(refusal "the last install from this build folder was a package build")
elseif(NOT "$ENV{DESTDIR}" STREQUAL "")
  set(refusal "the last install from this build folder was staged under DESTDIR=$ENV{DESTDIR}")
else()
  set(refusal "")
endif()
if(refusal)
  kiro_bracket(refusal "${refusal}")
  file(WRITE "${KIRO_INSTALL_RECORD}" "kiro_record_refusal(${refusal})\n")
  return()
endif()

# Folders made by an earlier install into the same prefix stay the install's own: the earlier
# record is read with its entries collected rather than acted on.
set(earlier_prefix "")
set(earlier_folders)
function(kiro_record_refusal why)
endfunction()
function(kiro_record_prefix prefix)
  set(earlier_prefix "${prefix}" PARENT_SCOPE)
endfunction()
function(kiro_record_file file sum)
endfunction()
function(kiro_record_link link target)
endfunction()
function(kiro_record_folder folder)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    kiro_encode(folder "${folder}")
    set(earlier_folders ${earlier_folders} "${folder}" PARENT_SCOPE)
  endif()
endfunction()
if(EXISTS "${KIRO_INSTALL_RECORD}")
  include("${KIRO_INSTALL_RECORD}")
endif()
set(made ${KIRO_FOLDERS_ABSENT})
if(earlier_prefix STREQUAL kiro_prefix)
  list(APPEND made ${earlier_folders})
endif()
list(REMOVE_DUPLICATES made)
# Deepest first: a path sorts after every folder above it.
list(SORT made ORDER DESCENDING)

# The record is CMake code, one call for each entry, read by uninstall.cmake; the files come
# first, then the folders, deepest first, so it is acted on in its own order.
kiro_bracket(prefix "${kiro_prefix}")
set(record "kiro_record_prefix(${prefix})\n")
# The list of installed files is split by hand: no path holds a ";", but any may hold a bracket.
set(installed "${CMAKE_INSTALL_MANIFEST_FILES};")
string(FIND "${installed}" ";" end)
while(NOT end EQUAL -1)
  string(SUBSTRING "${installed}" 0 ${end} file)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${installed}" ${end} -1 installed)
  string(FIND "${installed}" ";" end)
  if(file STREQUAL "")
    continue()
  endif()
  kiro_bracket(quoted "${file}")
  if(IS_SYMLINK "${file}")
    file(READ_SYMLINK "${file}" target)
    kiro_bracket(target "${target}")
    string(APPEND record "kiro_record_link(${quoted} ${target})\n")
  else()
    file(SHA256 "${file}" sum)
    string(APPEND record "kiro_record_file(${quoted} ${sum})\n")
  endif()
endwhile()
foreach(folder IN LISTS made)
  kiro_decode(folder "${folder}")
  kiro_bracket(folder "${folder}")
  string(APPEND record "kiro_record_folder(${folder})\n")
endforeach()
file(WRITE "${KIRO_INSTALL_RECORD}" "${record}")
