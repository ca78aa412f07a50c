# The format of every .h and .cpp of src/, tests/ (less its fixtures in
# tests/data/), tools/ and bench/, by the repository's .clang-format.
# Included: defines the targets format_check (fails on any file clang-format
# would change, and lists them) and format (formats in place). As a script
# (cmake -DMODE=check|fix -DCLANG_FORMAT=... -DROOT=... -P) it does the work;
# the files are listed at each run, so a new file counts without a new
# configure.
function(korvana_format_files root out)
  set(files "")
  foreach(dir IN ITEMS src tests tools bench)
    file(GLOB_RECURSE found "${root}/${dir}/*.h" "${root}/${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  list(FILTER files EXCLUDE REGEX "/tests/data/") # fixtures, kept as they are
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(korvana_format_fix root clang_format)
  korvana_format_files("${root}" files)
  execute_process(COMMAND "${clang_format}" -i --style=file ${files} WORKING_DIRECTORY "${root}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "clang-format could not format the files")
  endif()
endfunction()

function(korvana_format_check root clang_format)
  korvana_format_files("${root}" files)
  execute_process(COMMAND "${clang_format}" --dry-run --Werror --style=file ${files}
                  WORKING_DIRECTORY "${root}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    list(LENGTH files count)
    message(STATUS "All ${count} files are formatted.")
    return()
  endif()
  # One line per violation, "<file>:<line>:<column>: error: ..."; list each file once.
  string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error:" hits "${output}")
  set(unformatted "")
  foreach(hit IN LISTS hits)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" file "${hit}")
    file(RELATIVE_PATH file "${root}" "${file}")
    list(APPEND unformatted "${file}")
  endforeach()
  list(REMOVE_DUPLICATES unformatted)
  list(LENGTH unformatted count)
  if(count EQUAL 0)
    message(FATAL_ERROR "clang-format failed:\n${output}")
  endif()
  list(JOIN unformatted "\n  " listed)
  message(FATAL_ERROR "${count} files are not formatted (the format target formats them):\n"
                      "  ${listed}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format was not found (Debian package clang-format)")
  elseif(MODE STREQUAL "check")
    korvana_format_check("${ROOT}" "${CLANG_FORMAT}")
  else()
    korvana_format_fix("${ROOT}" "${CLANG_FORMAT}")
  endif()
  return()
endif()

find_program(KORVANA_CLANG_FORMAT NAMES clang-format-14 clang-format)
set(korvana_format_script "${CMAKE_CURRENT_LIST_FILE}")
function(korvana_format_target name mode)
  add_custom_target(${name}
    COMMAND ${CMAKE_COMMAND} -DMODE=${mode} -DCLANG_FORMAT=${KORVANA_CLANG_FORMAT}
            -DROOT=${PROJECT_SOURCE_DIR} -P ${korvana_format_script}
    COMMENT "clang-format (${mode}) over src, tests, tools and bench"
    VERBATIM)
endfunction()
korvana_format_target(format_check check)
korvana_format_target(format fix)
