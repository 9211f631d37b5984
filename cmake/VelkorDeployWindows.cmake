# Run at install time, not at configure time: cmake/VelkorPackaging.cmake
# installs it with install(SCRIPT) for the players' zip of a Windows build. It copies the
# DLLs that the program and its two Qt plugins load, as found among Qt's and
# the compiler's, into the installed folder, each under its own name, and
# strips them like the program when the install strips.
#
# Its inputs come from the settings file generated in the build folder
# (cmake/VelkorPackaging.cmake), which sets them and then includes this script:
#   VELKOR_DEPLOY_EXECUTABLES  the programs
#   VELKOR_DEPLOY_MODULES      the plugins they load by name (none without the window)
#   VELKOR_DEPLOY_DLL_INDEX    a folder of lower-case links to the DLLs that may go with it
#   VELKOR_DEPLOY_OBJDUMP      the cross objdump, which reads the PE imports
#   VELKOR_DEPLOY_STRIP        the cross strip
foreach(input EXECUTABLES DLL_INDEX OBJDUMP STRIP)
    if(NOT DEFINED VELKOR_DEPLOY_${input})
        message(FATAL_ERROR "VELKOR_DEPLOY_${input} is not set; this script is run by the install step of a Windows build")
    endif()
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${VELKOR_DEPLOY_OBJDUMP}")
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${VELKOR_DEPLOY_EXECUTABLES}
    MODULES ${VELKOR_DEPLOY_MODULES}
    DIRECTORIES "${VELKOR_DEPLOY_DLL_INDEX}"
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved)
# What is not found beside Qt or the compiler is the system's own.
foreach(name IN LISTS unresolved)
    if(name MATCHES "^(qt6|lib)")
        message(FATAL_ERROR "${name} is needed but was not found")
    endif()
endforeach()
# Each under its own name, not its link's.
foreach(link IN LISTS resolved)
    file(REAL_PATH "${link}" dll)
    file(INSTALL "${dll}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
endforeach()
# The DLLs and plugins are stripped like the program when asked to be.
if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE copies "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.dll")
    foreach(copy IN LISTS copies)
        execute_process(COMMAND "${VELKOR_DEPLOY_STRIP}" --strip-unneeded "${copy}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
