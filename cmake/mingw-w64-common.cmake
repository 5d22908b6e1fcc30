# The parts of the two mingw-w64 toolchain files that do not depend on the
# processor; VORTAN_MINGW_TRIPLE names the target.
set(CMAKE_C_COMPILER ${VORTAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORTAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORTAN_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VORTAN_MINGW_TRIPLE})
# Programs run on the build machine; libraries and headers come from the target.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs built for Windows run under wine (wine starts either kind).
find_program(VORTAN_WINE wine)
if(VORTAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORTAN_WINE})
endif()
