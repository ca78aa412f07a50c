# Runs prepare_program_folder (under EMULATOR when given) with a program folder
# and a shop's data folder whose names hold letters inside and outside the
# Windows code pages, and checks that the working copies and config.ini came
# into that very folder, taken from that shop.
#   cmake -DTOOL=<prepare_program_folder> [-DEMULATOR=<wine>] -DSHOP=<demo-shop>
#         -DFOLDER=<work folder> -P prepare_program_folder_test.cmake
set(base "${FOLDER}/Şahin Łódź ř – €")
file(REMOVE_RECURSE "${base}")
file(MAKE_DIRECTORY "${base}/program")
file(COPY "${SHOP}/" DESTINATION "${base}/shop")
execute_process(COMMAND ${EMULATOR} "${TOOL}" "${base}/program/" "${base}/shop/data/"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "prepare_program_folder ended with ${result}")
endif()
foreach(name config.ini products.dat categories.dat welcome.dat)
  if(NOT EXISTS "${base}/program/${name}")
    message(FATAL_ERROR "${name} is missing in ${base}/program")
  endif()
endforeach()
file(SIZE "${base}/program/products.dat" size)
if(size EQUAL 0)
  message(FATAL_ERROR "products.dat was not taken from the shop")
endif()
file(REMOVE_RECURSE "${base}")
