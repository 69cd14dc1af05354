# record.cmake -- the install record's form, shared by the install and the uninstall: where each prefix's record lies, written whole and read back whole
include("${CMAKE_CURRENT_LIST_DIR}/quote.cmake")

# One record per prefix in the build folder's install_records/, named by the prefix's checksum so
# that any path gives a plain file name. A staged install or a package build leaves a note there
# instead, which stands until the next real install.
function(kiro_records_folder out_var build_dir)
  set(${out_var} "${build_dir}/install_records" PARENT_SCOPE)
endfunction()
function(kiro_record_path out_var records prefix)
  string(SHA256 name "${prefix}")
  set(${out_var} "${records}/${name}.cmake" PARENT_SCOPE)
endfunction()
function(kiro_staged_note_path out_var records)
  set(${out_var} "${records}/staged.cmake" PARENT_SCOPE)
endfunction()
# The single record of an older kiro, which named no prefix in its file name.
function(kiro_older_record_path out_var build_dir)
  set(${out_var} "${build_dir}/install_record.cmake" PARENT_SCOPE)
endfunction()

# The record is CMake code that a later uninstall, often as root, runs: it is written to a fresh
# file in a folder only its writer can enter, given mode 0644 whatever the umask, and renamed into
# place, so no one else can write it at any moment and no reader sees half of it. Its last line
# holds the checksum of everything above it.
set(kiro_record_end_length 82)  # "kiro_record_end(", 64 hexadecimal digits, ")\n"
function(kiro_record_write path text)
  string(SHA256 sum "${text}")
  string(APPEND text "kiro_record_end(${sum})\n")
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

# Sets text_var to the record's code, its last line taken off, when the record is whole; else to
# "" and why_var to what is wrong with it.
function(kiro_record_read path text_var why_var)
  set(${text_var} "" PARENT_SCOPE)
  file(READ "${path}" text)
  string(LENGTH "${text}" length)
  if(length LESS kiro_record_end_length)
    set(${why_var} "it is cut short" PARENT_SCOPE)
    return()
  endif()
  math(EXPR length "${length} - ${kiro_record_end_length}")
  string(SUBSTRING "${text}" ${length} -1 end)
  string(SUBSTRING "${text}" 0 ${length} text)
  if(NOT end MATCHES "^kiro_record_end\\(([0-9a-f]+)\\)\n$")
    set(${why_var} "it is cut short: its last line is not the one the install ends it with" PARENT_SCOPE)
    return()
  endif()
  string(SHA256 sum "${text}")
  if(NOT sum STREQUAL CMAKE_MATCH_1)
    set(${why_var} "it was changed after the install wrote it, or lost a part" PARENT_SCOPE)
    return()
  endif()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# In CMake's lists a bracket groups what follows up to its partner and "\" escapes the ";" that
# ends an item, so paths and lines of code go into lists with these (and the escape's own "%")
# spelt out.
function(kiro_encode out_var text)
  string(REPLACE "%" "%25" text "${text}")
  string(REPLACE "[" "%5B" text "${text}")
  string(REPLACE "]" "%5D" text "${text}")
  string(REPLACE ";" "%3B" text "${text}")
  string(REPLACE "\\" "%5C" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
function(kiro_decode out_var text)
  string(REPLACE "%5C" "\\" text "${text}")
  string(REPLACE "%3B" ";" text "${text}")
  string(REPLACE "%5D" "]" text "${text}")
  string(REPLACE "%5B" "[" text "${text}")
  string(REPLACE "%25" "%" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
