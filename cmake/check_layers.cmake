# The layer rules, checked on the includes:
#  - a file of src/core includes neither Qt nor a window header;
#  - the network library src/net includes neither Qt nor a window header,
#    and the core includes none of its headers;
#  - in src/gui the dependencies run frame -> tabs -> dialogs -> widgets ->
#    platform -> core only: a folder includes nothing of the ones above it.
# As functions for the configure step, and as a script (cmake -DCORE=...
# [-DGUI=...] -P) for the tests that run at every test run.

# The include lines of the files below `dir` that match `pattern`, as
# "<shown prefix><file>: <line>", added to the list named by `out`.
function(_korvana_matching_includes dir shown pattern out)
  file(GLOB_RECURSE files "${dir}/*.h" "${dir}/*.cpp")
  set(found "")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH relative "${dir}" "${file}")
        list(APPEND found "${shown}${relative}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${${out}} ${found} PARENT_SCOPE)
endfunction()

function(_korvana_fail_on bad what)
  if(bad)
    list(JOIN bad "\n  " listed)
    message(FATAL_ERROR "${what}:\n  ${listed}")
  endif()
endfunction()

set(_korvana_frame_headers "main_form\\.h|unsaved_changes\\.h|unloaded_lists\\.h|secondary_windows\\.h")

function(check_core_layer core_dir)
  set(bad "")
  # Qt's headers (<QString>, <QtCore/...>), or a header of the windows.
  _korvana_matching_includes("${core_dir}" "src/core/"
    "[<\"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>\"]*)[>\"]" bad)
  _korvana_matching_includes("${core_dir}" "src/core/"
    "\"((gui|tabs|dialogs|widgets|platform)/[^\"]*|[a-z_]+_form\\.h|${_korvana_frame_headers})\"" bad)
  _korvana_fail_on("${bad}" "The core includes Qt or a window header")
endfunction()

function(check_window_layers gui_dir)
  set(bad "")
  _korvana_matching_includes("${gui_dir}/platform" "src/gui/platform/"
    "\"(widgets|dialogs|tabs)/|\"(${_korvana_frame_headers})\"" bad)
  _korvana_matching_includes("${gui_dir}/widgets" "src/gui/widgets/"
    "\"(dialogs|tabs)/|\"(${_korvana_frame_headers})\"" bad)
  _korvana_matching_includes("${gui_dir}/dialogs" "src/gui/dialogs/"
    "\"tabs/|\"(${_korvana_frame_headers})\"" bad)
  _korvana_fail_on("${bad}" "A window folder includes a header of a folder above it")
endfunction()

function(check_net_layer core_dir net_dir)
  set(bad "")
  _korvana_matching_includes("${net_dir}" "src/net/"
    "[<\"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>\"]*)[>\"]" bad)
  _korvana_matching_includes("${net_dir}" "src/net/"
    "\"((gui|tabs|dialogs|widgets|platform)/[^\"]*|[a-z_]+_form\\.h|${_korvana_frame_headers})\"" bad)
  _korvana_fail_on("${bad}" "The network library includes Qt or a window header")
  file(GLOB net_headers RELATIVE "${net_dir}" "${net_dir}/*.h")
  list(TRANSFORM net_headers REPLACE "\\." "\\\\.")
  list(JOIN net_headers "|" names)
  if(names)
    _korvana_matching_includes("${core_dir}" "src/core/" "\"(net/[^\"]*|${names})\"" bad)
  endif()
  _korvana_fail_on("${bad}" "The core includes a header of the network library")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(DEFINED CORE)
    check_core_layer("${CORE}")
  endif()
  if(DEFINED GUI)
    check_window_layers("${GUI}")
  endif()
  if(DEFINED NET)
    check_net_layer("${CORE}" "${NET}")
  endif()
endif()
