# install_record.cmake -- run by the install before its first file and after each of its steps: the modes of the folders it made, and the record the uninstall reads
# KIRO_RECORD_STEP is "before" or "checkpoint"; KIRO_INSTALL_DIRS lists the folders written into,
# relative to the prefix; KIRO_BUILD_DIR is the build folder, which keeps the records. After each
# step the record is written anew, so an install that fails part-way still leaves one of all it
# copied until then.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/record.cmake")

# CMake keeps the installed files in a list, whose items a ";" would split and a "\" could join,
# so such a path could neither be recorded nor removed; it is refused before anything is copied.
if(KIRO_RECORD_STEP STREQUAL "before" AND "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "[;\\]")
  string(REGEX MATCH "[;\\]" character "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  message(FATAL_ERROR "the install path '$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}' holds a '${character}', "
    "which CMake's list of installed files cannot hold; nothing was installed. Choose another prefix.")
endif()

# A relative prefix or DESTDIR is taken from the folder the install runs in, as CMake's own
# install takes it.
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
  OUTPUT_VARIABLE kiro_prefix)
set(kiro_root "$ENV{DESTDIR}${kiro_prefix}")
cmake_path(ABSOLUTE_PATH kiro_root BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
kiro_records_folder(kiro_records "${KIRO_BUILD_DIR}")
kiro_record_path(kiro_record "${kiro_records}" "${kiro_prefix}")
kiro_staged_note_path(kiro_staged_note "${kiro_records}")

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

# Where a file lies in fact: its folder with every link on the way resolved, as the uninstall will
# find it again unless a link has been put on the way since.
function(kiro_real_folder out_var path)
  cmake_path(GET path PARENT_PATH folder)
  file(REAL_PATH "${folder}" real)
  set(${out_var} "${real}" PARENT_SCOPE)
endfunction()

# The earlier record of this prefix is read with its entries collected, not acted on: what that
# install put in place and this one does not copy again, and the folders it made, stay on record.
function(kiro_record_refusal why)
endfunction()
function(kiro_record_prefix prefix)
endfunction()
function(kiro_keep_earlier path line)
  kiro_encode(path "${path}")
  kiro_encode(line "${line}")
  set_property(GLOBAL APPEND PROPERTY kiro_earlier_paths "${path}")
  set_property(GLOBAL APPEND PROPERTY kiro_earlier_lines "${line}")
endfunction()
function(kiro_record_file file real sum)
  kiro_bracket(quoted "${file}")
  kiro_bracket(real "${real}")
  kiro_keep_earlier("${file}" "kiro_record_file(${quoted} ${real} ${sum})\n")
endfunction()
function(kiro_record_link link real target)
  kiro_bracket(quoted "${link}")
  kiro_bracket(real "${real}")
  kiro_bracket(target "${target}")
  kiro_keep_earlier("${link}" "kiro_record_link(${quoted} ${real} ${target})\n")
endfunction()
function(kiro_record_folder folder real)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    kiro_encode(folder "${folder}")
    set_property(GLOBAL APPEND PROPERTY kiro_earlier_folders "${folder}")
  endif()
endfunction()

if(KIRO_RECORD_STEP STREQUAL "before")
  set(KIRO_FOLDERS_ABSENT)
  foreach(dir IN LISTS KIRO_INSTALL_DIRS)
    kiro_absent_folders(folders "${dir}")
    list(APPEND KIRO_FOLDERS_ABSENT ${folders})
  endforeach()
  list(REMOVE_DUPLICATES KIRO_FOLDERS_ABSENT)

  # A staged install or a package build lands elsewhere than its paths say; nothing of it is to
  # be removed from the real paths, and the records of real installs stay as they are.
  set(KIRO_RECORD_STAGED "")
  if("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
    set(KIRO_RECORD_STAGED "the last install from this build folder was a package build")
  elseif(NOT "$ENV{DESTDIR}" STREQUAL "")
    set(KIRO_RECORD_STAGED "the last install from this build folder was staged under DESTDIR=$ENV{DESTDIR}")
  endif()
  if(KIRO_RECORD_STAGED)
    kiro_bracket(why "${KIRO_RECORD_STAGED}")
    kiro_record_write("${kiro_staged_note}" "kiro_record_refusal(${why})\n")
    return()
  endif()

  set_property(GLOBAL PROPERTY kiro_earlier_paths)
  set_property(GLOBAL PROPERTY kiro_earlier_lines)
  set_property(GLOBAL PROPERTY kiro_earlier_folders)
  if(EXISTS "${kiro_record}")
    kiro_record_read("${kiro_record}" earlier why)
    if(earlier STREQUAL "")
      message(FATAL_ERROR "the record of the last install into '${kiro_prefix}', ${kiro_record}, "
        "cannot be used: ${why}; nothing was installed. Delete it to install anyway (the uninstall "
        "then leaves what only that install put in place).")
    endif()
    cmake_language(EVAL CODE "${earlier}")
  endif()
  get_property(KIRO_EARLIER_PATHS GLOBAL PROPERTY kiro_earlier_paths)
  get_property(KIRO_EARLIER_LINES GLOBAL PROPERTY kiro_earlier_lines)
  get_property(KIRO_EARLIER_FOLDERS GLOBAL PROPERTY kiro_earlier_folders)
  file(REMOVE "${kiro_staged_note}")
  # The entries of what this install has copied so far, and how much of the list of installed
  # files they cover.
  set(KIRO_RECORD_PATHS)
  set(KIRO_RECORD_LINES)
  set(KIRO_RECORD_SEEN 0)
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
if(KIRO_RECORD_STAGED)
  return()
endif()

# The files installed since the last step. The list of installed files is split by hand: no path
# holds a ";", but any may hold a bracket.
string(SUBSTRING "${CMAKE_INSTALL_MANIFEST_FILES};" ${KIRO_RECORD_SEEN} -1 installed)
string(LENGTH "${CMAKE_INSTALL_MANIFEST_FILES}" KIRO_RECORD_SEEN)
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
  kiro_real_folder(real "${file}")
  kiro_bracket(real "${real}")
  if(IS_SYMLINK "${file}")
    file(READ_SYMLINK "${file}" target)
    kiro_bracket(target "${target}")
    set(line "kiro_record_link(${quoted} ${real} ${target})\n")
  else()
    file(SHA256 "${file}" sum)
    set(line "kiro_record_file(${quoted} ${real} ${sum})\n")
  endif()
  kiro_encode(file "${file}")
  kiro_encode(line "${line}")
  list(APPEND KIRO_RECORD_PATHS "${file}")
  list(APPEND KIRO_RECORD_LINES "${line}")
endwhile()

# The record is CMake code, one call for each entry, read by uninstall.cmake; the files come
# first, then the folders, deepest first, so it is acted on in its own order.
kiro_bracket(prefix "${kiro_prefix}")
set(record "kiro_record_prefix(${prefix})\n")
foreach(line IN LISTS KIRO_RECORD_LINES)
  kiro_decode(line "${line}")
  string(APPEND record "${line}")
endforeach()
foreach(path line IN ZIP_LISTS KIRO_EARLIER_PATHS KIRO_EARLIER_LINES)
  list(FIND KIRO_RECORD_PATHS "${path}" at)
  if(at EQUAL -1)
    kiro_decode(line "${line}")
    string(APPEND record "${line}")
  endif()
endforeach()
set(made ${KIRO_EARLIER_FOLDERS})
foreach(folder IN LISTS KIRO_FOLDERS_ABSENT)
  kiro_decode(path "${folder}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    list(APPEND made "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES made)
# Deepest first: a path sorts after every folder above it.
list(SORT made ORDER DESCENDING)
foreach(folder IN LISTS made)
  kiro_decode(folder "${folder}")
  file(REAL_PATH "${folder}" real)
  kiro_bracket(quoted "${folder}")
  kiro_bracket(real "${real}")
  string(APPEND record "kiro_record_folder(${quoted} ${real})\n")
endforeach()
kiro_record_write("${kiro_record}" "${record}")
