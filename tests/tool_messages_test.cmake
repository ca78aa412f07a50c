# Runs prepare_program_folder (under EMULATOR when given) on a program folder
# that cannot be made, below folders whose names hold letters inside and
# outside the Windows code pages, its messages redirected into a file; checks
# that they arrive there as UTF-8, byte for byte, each line ended as the
# system ends lines.
#   cmake -DTOOL=<prepare_program_folder> [-DEMULATOR=<wine>] [-DWINDOWS=1]
#         -DFOLDER=<work folder> -P tool_messages_test.cmake
set(base "${FOLDER}/Şahin Łódź – €")
file(REMOVE_RECURSE "${base}")
file(MAKE_DIRECTORY "${base}")
file(WRITE "${base}/Bücher" "keine Ordner\n") # a file where the folder should be
# Into files: a pipe read by execute_process loses the CR of CR LF.
execute_process(COMMAND ${EMULATOR} "${TOOL}" "${base}/Bücher/" RESULT_VARIABLE result
                OUTPUT_FILE "${FOLDER}/tool-output.txt" ERROR_FILE "${FOLDER}/tool-errors.txt")
file(READ "${FOLDER}/tool-output.txt" output HEX)
file(READ "${FOLDER}/tool-errors.txt" errors HEX)
file(REMOVE_RECURSE "${base}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "prepare_program_folder ended with ${result}")
endif()
if(WINDOWS)
  set(eol "\r\n")
else()
  set(eol "\n")
endif()
string(HEX "Cannot create file ${base}/Bücher/welcome.dat${eol}\
Die Datei konnte nicht geschrieben werden: Ihr Ordner fehlt, sie ist schreibgeschützt oder von \
einem anderen Programm geöffnet. Eine vorhandene Datei bleibt unverändert. Prüfen Sie den Ordner \
und den Schreibschutz und versuchen Sie es noch einmal.${eol}" expected)
if(NOT errors STREQUAL expected)
  message(FATAL_ERROR "the messages did not arrive byte for byte:\n${errors}\nnot\n${expected}")
endif()
if(NOT output STREQUAL "")
  message(FATAL_ERROR "standard output was not empty: ${output}")
endif()
