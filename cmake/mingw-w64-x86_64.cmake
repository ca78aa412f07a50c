# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model),
# the programs run under Wine. The Windows Qt, libjpeg and GoogleTest are given
# by CMAKE_PREFIX_PATH / CMAKE_FIND_ROOT_PATH (scripts/test-windows does it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVANA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVANA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANA_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KORVANA_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KORVANA_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Programs from the host; libraries, headers and packages from the target only.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KORVANA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KORVANA_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVANA_WINE})
