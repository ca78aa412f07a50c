# Runs prepare_program_folder (under EMULATOR when given) on a program folder
# that cannot be made, below folders whose names hold letters inside and
# outside the Windows code pages, its messages going into a pipe; checks that
# they arrive as UTF-8, byte for byte, each line ended as the system ends lines.
#   cmake -DTOOL=<prepare_program_folder> [-DEMULATOR=<wine>] [-DWINDOWS=1]
#         -DFOLDER=<work folder> -P tool_messages_test.cmake
set(base "${FOLDER}/Şahin Łódź – €")
file(REMOVE_RECURSE "${base}")
file(MAKE_DIRECTORY "${base}")
file(WRITE "${base}/Bücher" "keine Ordner\n") # a file where the folder should be
execute_process(COMMAND ${EMULATOR} "${TOOL}" "${base}/Bücher/"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${base}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "prepare_program_folder ended with ${result}: ${errors}")
endif()
if(WINDOWS)
  set(eol "\r\n")
else()
  set(eol "\n")
endif()
set(help "Die Datei konnte nicht geschrieben werden: Ihr Ordner fehlt, sie ist schreibgeschützt \
oder von einem anderen Programm geöffnet. Eine vorhandene Datei bleibt unverändert. Prüfen Sie \
den Ordner und den Schreibschutz und versuchen Sie es noch einmal.")
string(FIND "${errors}" "${eol}${help}${eol}" at)
string(LENGTH "${errors}" length)
string(LENGTH "${eol}${help}${eol}" tail)
math(EXPR end "${at} + ${tail}")
if(at LESS 0 OR NOT end EQUAL length)
  string(HEX "${errors}" hex)
  message(FATAL_ERROR "the message's second line did not arrive byte for byte:\n${errors}\n${hex}")
endif()
foreach(name "Şahin Łódź – €" "Bücher")
  string(FIND "${errors}" "${name}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the folder name ${name} did not arrive as UTF-8:\n${errors}")
  endif()
endforeach()
if(NOT output STREQUAL "")
  message(FATAL_ERROR "standard output was not empty: ${output}")
endif()
