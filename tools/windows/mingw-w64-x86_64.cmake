# Cross compiling for 64-bit Windows with Debian's mingw-w64 (posix threads
# flavour, so that std::thread and friends work with the shared winpthread).
#
# Libraries, headers and CMake packages come only from the target's roots;
# programs (moc, rcc, uic, windres, the emulator) always from the host. Extra
# roots, such as a cross-built Qt, can be given with -DCMAKE_FIND_ROOT_PATH=...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_velkor_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_velkor_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_velkor_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_velkor_mingw}-windres)

if(NOT "/usr/${_velkor_mingw}" IN_LIST CMAKE_FIND_ROOT_PATH)
    list(APPEND CMAKE_FIND_ROOT_PATH "/usr/${_velkor_mingw}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
