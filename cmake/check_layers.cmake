# The layer rule: a file of src/core includes neither Qt nor a window header.
# As a function for the configure step, and as a script (cmake -DCORE=... -P)
# for the test that runs at every test run.
function(check_core_layer core_dir)
  file(GLOB_RECURSE core_files "${core_dir}/*.h" "${core_dir}/*.cpp")
  set(bad "")
  foreach(file IN LISTS core_files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      # Qt's headers (<QString>, <QtCore/...>), or a header of the windows' include root.
      if(line MATCHES "[<\"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>\"]*)[>\"]" OR
         line MATCHES "\"((gui|tabs|dialogs|widgets|platform)/[^\"]*|[a-z_]+_form\\.h|unsaved_changes\\.h|unloaded_lists\\.h|secondary_windows\\.h)\"")
        file(RELATIVE_PATH shown "${core_dir}" "${file}")
        list(APPEND bad "src/core/${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(bad)
    list(JOIN bad "\n  " listed)
    message(FATAL_ERROR "The core includes Qt or a window header:\n  ${listed}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED CORE)
  check_core_layer("${CORE}")
endif()
