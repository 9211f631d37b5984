# Cross builds for 64-bit Windows from Debian (tools/windows/): the host's
# Boost headers, GoogleTest from Debian's sources, the mingw runtime that the
# program shares with Qt, and the tests run under wine.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
    return()
endif()

# Boost's header-only libraries come from the host. Its include folder cannot
# go on the path as a whole: /usr/include also holds glibc's headers, which
# shadow the mingw C library's. A folder of our own holds only boost/.
set(VELKOR_HOST_BOOST_DIR /usr/include/boost CACHE PATH "The host's Boost headers, for the Windows cross build")
set(_velkor_boost_include "${CMAKE_BINARY_DIR}/boost-include")
file(MAKE_DIRECTORY "${_velkor_boost_include}")
file(CREATE_LINK "${VELKOR_HOST_BOOST_DIR}" "${_velkor_boost_include}/boost" SYMBOLIC)
set(Boost_INCLUDE_DIR "${_velkor_boost_include}" CACHE PATH "Boost headers for the Windows cross build" FORCE)
set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "" FORCE)

# The mingw runtime DLLs: one shared copy for the program and for Qt, which is
# built against them too.
set(VELKOR_MINGW_RUNTIME_DLLS "")
foreach(_velkor_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_velkor_dll}
                    OUTPUT_VARIABLE _velkor_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_velkor_path "${_velkor_path}" REALPATH)
    if(NOT EXISTS "${_velkor_path}")
        message(FATAL_ERROR "The mingw runtime ${_velkor_dll} is missing")
    endif()
    list(APPEND VELKOR_MINGW_RUNTIME_DLLS "${_velkor_path}")
endforeach()

# GoogleTest from the sources Debian ships for exactly this purpose.
set(VELKOR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows cross build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${VELKOR_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
foreach(_velkor_gtest gtest gtest_main)
    if(NOT TARGET GTest::${_velkor_gtest})
        add_library(GTest::${_velkor_gtest} ALIAS ${_velkor_gtest})
    endif()
endforeach()

# Tests run under wine64, with the cross-built Qt's DLLs and the mingw runtime
# on the search path (tools/windows/wine_run.sh).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(_velkor_dll_dirs "")
    foreach(_velkor_dll IN LISTS VELKOR_MINGW_RUNTIME_DLLS)
        get_filename_component(_velkor_dir "${_velkor_dll}" DIRECTORY)
        list(APPEND _velkor_dll_dirs "${_velkor_dir}")
    endforeach()
    if(VELKOR_WITH_APP)
        find_package(Qt6 REQUIRED COMPONENTS Core)
        get_target_property(_velkor_qtcore Qt6::Core IMPORTED_LOCATION_RELEASE)
        get_filename_component(_velkor_dir "${_velkor_qtcore}" DIRECTORY)
        list(APPEND _velkor_dll_dirs "${_velkor_dir}")
    endif()
    list(REMOVE_DUPLICATES _velkor_dll_dirs)
    string(REPLACE ";" ":" _velkor_dll_dirs "${_velkor_dll_dirs}")
    set(CMAKE_CROSSCOMPILING_EMULATOR bash "${PROJECT_SOURCE_DIR}/tools/windows/wine_run.sh" --dlls "${_velkor_dll_dirs}")
endif()
