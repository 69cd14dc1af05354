# record.cmake -- the install record, shared by the install and the uninstall: where it lies, the lock over it, how it is written, read and checked as data
include("${CMAKE_CURRENT_LIST_DIR}/quote.cmake")

# One record per prefix in the build folder's install_records/, named by the prefix's checksum so
# that any path gives a plain file name. A staged install or a package build leaves a note there
# instead, which stands until the next real install.
function(kiro_records_folder out_var build_dir)
  set(${out_var} "${build_dir}/install_records" PARENT_SCOPE)
endfunction()
function(kiro_record_path out_var records prefix)
  string(SHA256 name "${prefix}")
  set(${out_var} "${records}/${name}.record" PARENT_SCOPE)
endfunction()
string(REPEAT "[0-9a-f]" 64 kiro_sha256_pattern)
set(kiro_record_name_pattern "^${kiro_sha256_pattern}\\.record$")
function(kiro_staged_note_path out_var records)
  set(${out_var} "${records}/staged.record" PARENT_SCOPE)
endfunction()
# The records of older kiros, CMake code that nothing runs any more: their single record, which
# named no prefix, and their records per prefix.
function(kiro_older_records out_var build_dir)
  kiro_records_folder(records "${build_dir}")
  set(older)
  if(EXISTS "${build_dir}/install_record.cmake")
    list(APPEND older install_record.cmake)
  endif()
  if(IS_DIRECTORY "${records}")
    execute_process(COMMAND find "${records}" -mindepth 1 -maxdepth 1 -name "*.cmake" -printf "%f\n"
      OUTPUT_VARIABLE found COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[0-9a-f]+\\.cmake\n" found "${found}")
    string(REPLACE "\n" "" found "${found}")
    list(TRANSFORM found PREPEND "install_records/")
    list(APPEND older ${found})
  endif()
  set(${out_var} ${older} PARENT_SCOPE)
endfunction()

# Every install and uninstall from a build folder holds its one lock, from its start to the end
# of its process, so neither sees the other's records or files half done.
function(kiro_lock build_dir)
  set(lock "${build_dir}/install.lock")
  file(LOCK "${lock}" GUARD PROCESS TIMEOUT 0 RESULT_VARIABLE busy)
  if(NOT busy EQUAL 0)
    message(STATUS "Waiting for another install or uninstall from ${build_dir} to end")
    file(LOCK "${lock}" GUARD PROCESS)
  endif()
endfunction()

# Whether this user may write PATH.
function(kiro_writable out_var path)
  execute_process(COMMAND test -w "${path}" RESULT_VARIABLE failed)
  if(failed)
    set(${out_var} FALSE PARENT_SCOPE)
  else()
    set(${out_var} TRUE PARENT_SCOPE)
  endif()
endfunction()

# In CMake's lists a bracket groups what follows up to its partner and "\" escapes the ";" that
# ends an item; in a record's line a space ends a field. Paths go into lists and records with
# these, the line ends and the escape's own "%" spelt out, so a record's line is a list's item.
set(kiro_encoded 25 5B 5D 3B 5C 20 09 0A 0D)  # "%" first, then [ ] ; \ space, tab, line ends
# Spells TEXT out (DIRECTION "encode") or back ("decode").
function(kiro_spell out_var text direction)
  set(codes ${kiro_encoded})
  if(direction STREQUAL "decode")
    list(REVERSE codes)
  endif()
  foreach(hex IN LISTS codes)
    math(EXPR code "0x${hex}")
    string(ASCII ${code} character)
    if(direction STREQUAL "decode")
      string(REPLACE "%${hex}" "${character}" text "${text}")
    else()
      string(REPLACE "${character}" "%${hex}" text "${text}")
    endif()
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
function(kiro_encode out_var text)
  kiro_spell(spelt "${text}" encode)
  set(${out_var} "${spelt}" PARENT_SCOPE)
endfunction()
function(kiro_decode out_var text)
  kiro_spell(spelt "${text}" decode)
  set(${out_var} "${spelt}" PARENT_SCOPE)
endfunction()

# A path with its ".", ".." and doubled "/" taken out, and no "/" at its end but for "/" itself.
function(kiro_normal out_var path)
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

# What lies at PATH, as stat names it ("regular file", "directory", "fifo"...), without following a
# link there; "" when nothing does. CMake's own EXISTS takes a file it cannot read for none.
function(kiro_file_type out_var path)
  execute_process(COMMAND stat -c %F -- "${path}" OUTPUT_VARIABLE type RESULT_VARIABLE failed
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed)
    set(type "")
  endif()
  set(${out_var} "${type}" PARENT_SCOPE)
endfunction()

# The folder PREFIX leads to, every link on the way resolved; for a prefix not made yet, where it
# will be made, below the nearest folder above it that is there.
function(kiro_real_prefix out_var prefix)
  kiro_normal(path "${prefix}")
  set(rest "")
  while(NOT EXISTS "${path}" AND NOT path STREQUAL "/")
    cmake_path(GET path FILENAME name)
    set(rest "/${name}${rest}")
    cmake_path(GET path PARENT_PATH path)
  endwhile()
  file(REAL_PATH "${path}" real)
  kiro_normal(real "${real}${rest}")
  set(${out_var} "${real}" PARENT_SCOPE)
endfunction()

# A file given whole to PATH: written to a fresh file in a folder only its writer can enter, given
# mode 0644 whatever the umask, and renamed into place, so no one else can write it at any moment
# and no reader sees half of it.
function(kiro_write_whole path text)
  cmake_path(GET path PARENT_PATH records)
  file(MAKE_DIRECTORY "${records}")
  file(CHMOD "${records}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  execute_process(COMMAND mktemp -d "${records}/.new-XXXXXX" OUTPUT_VARIABLE private
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE "${private}/record" "${text}")
  file(CHMOD "${private}/record" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(RENAME "${private}/record" "${path}")
  execute_process(COMMAND rmdir -- "${private}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The record is data, one entry a line, read line by line and never run:
#
#     kiro install record 2
#     prefix PREFIX                 the prefix as the install was given it, made absolute
#     real FOLDER                   the folder it led to then, every link resolved
#     file PATH SHA256              a file the install copied, and its checksum
#     link PATH TARGET              a link it made, and where the link leads
#     folder PATH                   a folder it made: "." the prefix, ".." the one above...
#     end SHA256                    the checksum of all the lines above
#
# Every PATH is relative to the prefix and is one of those the build installs, given to the
# scripts in KIRO_INSTALLED_FILES, or a folder on their way; fields are spelt as kiro_encode
# spells them. The last line finds a record cut short or changed by accident; it is no seal
# against someone who can write the records, since anyone can compute it: what limits a record to
# this build's own paths is the check of every line, and who may write the records is whoever may
# write the build folder, and so change what it installs anyway.
set(kiro_record_header "kiro install record 2")

# LINES (entries as kiro_record_read gives them) as a record of PREFIX, which led to REAL.
function(kiro_record_write path prefix real lines)
  kiro_encode(prefix "${prefix}")
  kiro_encode(real "${real}")
  set(text "${kiro_record_header}\nprefix ${prefix}\nreal ${real}\n")
  foreach(line IN LISTS lines)
    string(APPEND text "${line}\n")
  endforeach()
  string(SHA256 sum "${text}")
  kiro_write_whole("${path}" "${text}end ${sum}\n")
endfunction()

# The folders a record may name: "." (the prefix), those on the way to the files the build
# installs, and those above the prefix up to the one below /, as ".", "..", "../.."...
function(kiro_record_folders out_var prefix)
  set(folders .)
  foreach(file IN LISTS KIRO_INSTALLED_FILES)
    cmake_path(GET file PARENT_PATH folder)
    while(NOT folder STREQUAL "")
      list(APPEND folders "${folder}")
      cmake_path(GET folder PARENT_PATH folder)
    endwhile()
  endforeach()
  kiro_normal(path "${prefix}")
  cmake_path(GET path PARENT_PATH parent)
  set(up ..)
  while(NOT parent STREQUAL "/" AND NOT parent STREQUAL path)
    list(APPEND folders "${up}")
    string(APPEND up "/..")
    set(path "${parent}")
    cmake_path(GET path PARENT_PATH parent)
  endwhile()
  list(REMOVE_DUPLICATES folders)
  set(${out_var} ${folders} PARENT_SCOPE)
endfunction()

# Reads the record at PATH as data. When every line is one the install writes, naming only paths
# this build installs, sets <out>_PREFIX and <out>_REAL, and <out>_LINES to its entries, each a
# line as it stands (file, link and folder lines), and <out>_WHY to ""; else <out>_WHY to what is
# wrong with it.
function(kiro_record_read path out)
  set(${out}_PREFIX "" PARENT_SCOPE)
  set(${out}_REAL "" PARENT_SCOPE)
  set(${out}_LINES "" PARENT_SCOPE)
  set(why "")
  file(READ "${path}" text)
  string(REGEX MATCH "end (${kiro_sha256_pattern})\n$" end "${text}")
  string(LENGTH "${end}" end_length)
  string(LENGTH "${text}" length)
  math(EXPR length "${length} - ${end_length}")
  string(SUBSTRING "${text}" 0 ${length} body)
  string(SHA256 sum "${body}")
  if(end STREQUAL "")
    set(why "it is cut short: its last line is not the one the install ends it with")
  elseif(NOT sum STREQUAL CMAKE_MATCH_1)
    set(why "it was changed after the install wrote it, or lost a part")
  elseif(body MATCHES "[][;\\\r]")
    set(why "it holds a character the install never writes there")
  endif()
  if(NOT why STREQUAL "")
    set(${out}_WHY "${why}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\n" ";" lines "${body}")
  list(POP_BACK lines)
  list(POP_FRONT lines header prefix_line real_line)
  if(NOT header STREQUAL kiro_record_header)
    set(${out}_WHY "its first line is not '${kiro_record_header}'" PARENT_SCOPE)
    return()
  elseif(NOT prefix_line MATCHES "^prefix (/[^ ]*)$")
    set(${out}_WHY "its second line is not 'prefix' and an absolute path" PARENT_SCOPE)
    return()
  endif()
  kiro_decode(prefix "${CMAKE_MATCH_1}")
  if(NOT real_line MATCHES "^real (/[^ ]*)$")
    set(${out}_WHY "its third line is not 'real' and an absolute path" PARENT_SCOPE)
    return()
  endif()
  kiro_decode(real "${CMAKE_MATCH_1}")
  kiro_normal(normal "${real}")
  if(NOT normal STREQUAL real)
    set(${out}_WHY "its real folder, '${real}', is not written as the install writes it" PARENT_SCOPE)
    return()
  endif()
  kiro_record_folders(folders "${prefix}")
  set(number 3)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^file ([^ ]+) ${kiro_sha256_pattern}$")
      set(allowed ${KIRO_INSTALLED_FILES})
    elseif(line MATCHES "^link ([^ ]+) [^ ]+$")
      set(allowed ${KIRO_INSTALLED_FILES})
    elseif(line MATCHES "^folder ([^ ]+)$")
      set(allowed ${folders})
    else()
      set(${out}_WHY "line ${number}, '${line}', is not an entry the install writes" PARENT_SCOPE)
      return()
    endif()
    if(NOT CMAKE_MATCH_1 IN_LIST allowed)
      kiro_decode(named "${CMAKE_MATCH_1}")
      set(${out}_WHY "line ${number} names '${named}', which is not a path this build installs into its prefix" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out}_WHY "" PARENT_SCOPE)
  set(${out}_PREFIX "${prefix}" PARENT_SCOPE)
  set(${out}_REAL "${real}" PARENT_SCOPE)
  set(${out}_LINES "${lines}" PARENT_SCOPE)
endfunction()

# An entry's fields: <out>_KIND, <out>_PATH (relative, decoded) and <out>_VALUE (checksum or
# target, decoded; "" for a folder).
function(kiro_record_entry line out)
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 kind)
  list(GET fields 1 path)
  set(value "")
  if(NOT kind STREQUAL "folder")
    list(GET fields 2 value)
  endif()
  kiro_decode(path "${path}")
  kiro_decode(value "${value}")
  set(${out}_KIND "${kind}" PARENT_SCOPE)
  set(${out}_PATH "${path}" PARENT_SCOPE)
  set(${out}_VALUE "${value}" PARENT_SCOPE)
endfunction()

# PATH (relative to PREFIX) as an absolute path without "." or "..".
function(kiro_under out_var prefix path)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${prefix}" OUTPUT_VARIABLE absolute)
  kiro_normal(absolute "${absolute}")
  set(${out_var} "${absolute}" PARENT_SCOPE)
endfunction()

# What dpkg-query -S prints for PATHS, given as lines; it reads "*", "?" and "[" as wildcards and
# "\" as an escape, which are escaped.
function(kiro_dpkg_search out_var paths)
  string(REGEX REPLACE "([][*?\\])" "\\\\\\1" patterns "${paths}")
  execute_process(COMMAND mktemp OUTPUT_VARIABLE list_file OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE "${list_file}" "${patterns}")
  execute_process(COMMAND xargs -d "\n" -r -- "${KIRO_DPKG_QUERY}" -S -- INPUT_FILE "${list_file}"
    OUTPUT_VARIABLE found ERROR_QUIET)
  file(REMOVE "${list_file}")
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# The packages dpkg knows as owning each of PATHS (absolute, as kiro_encode spells them): sets
# out_var to lines "PATH: PACKAGES", one for each path a package owns, itself or where it leads.
# A pattern with a wildcard makes dpkg read every path it knows, so such a path is asked about
# only when dpkg knows its first folder with a wildcard's character, as dpkg lists the folders on
# the way to each file it has. A path holding a line end is no package's: dpkg lists its paths
# one a line.
function(kiro_package_owners out_var)
  set(${out_var} "" PARENT_SCOPE)
  find_program(KIRO_DPKG_QUERY dpkg-query)
  if(NOT KIRO_DPKG_QUERY OR ARGC LESS 2)
    return()
  endif()
  set(plain "")
  set(folders "")
  set(wild "")
  foreach(encoded IN LISTS ARGN)
    kiro_decode(path "${encoded}")
    file(REAL_PATH "${path}" real)
    foreach(form "${path}" "${real}")
      if(form MATCHES "\n")
        continue()
      elseif(form MATCHES "^([^][*?\\]*[][*?\\][^/]*)")
        string(FIND "\n${folders}" "\n${CMAKE_MATCH_1}\n" seen)
        if(seen EQUAL -1)
          string(APPEND folders "${CMAKE_MATCH_1}\n")
        endif()
        string(APPEND wild "${CMAKE_MATCH_1}\t${form}\n")
      else()
        string(APPEND plain "${form}\n")
      endif()
    endforeach()
  endforeach()
  kiro_dpkg_search(found "${plain}${folders}")
  set(known "")
  string(REGEX MATCHALL "[^\n]+" wild "${wild}")
  foreach(pair IN LISTS wild)
    string(FIND "${pair}" "\t" tab)
    string(SUBSTRING "${pair}" 0 ${tab} folder)
    math(EXPR tab "${tab} + 1")
    string(SUBSTRING "${pair}" ${tab} -1 form)
    string(FIND "${found}" ": ${folder}\n" at)
    if(NOT at EQUAL -1)
      string(APPEND known "${form}\n")
    endif()
  endforeach()
  if(NOT known STREQUAL "")
    kiro_dpkg_search(more "${known}")
    string(APPEND found "${more}")
  endif()
  set(owners "")
  foreach(encoded IN LISTS ARGN)
    kiro_decode(path "${encoded}")
    file(REAL_PATH "${path}" real)
    set(packages "")
    foreach(form "${path}" "${real}")
      string(FIND "${found}" ": ${form}\n" at)
      if(NOT at EQUAL -1)
        string(SUBSTRING "${found}" 0 ${at} before)
        string(REGEX REPLACE ".*\n" "" packages "${before}")
        break()
      endif()
    endforeach()
    if(NOT packages STREQUAL "" AND NOT packages MATCHES "^(local )?diversion")
      string(APPEND owners "${path}: ${packages}\n")
    endif()
  endforeach()
  set(${out_var} "${owners}" PARENT_SCOPE)
endfunction()
