# One executable per test file, each registered with CTest.
# Windows cross builds make GoogleTest from source (VelkorWindows.cmake).
if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
endif()

set(VELKOR_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(VELKOR_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/tests/fixtures")
set(VELKOR_SAMPLES_DIR "${PROJECT_SOURCE_DIR}/resources/samples")

# velkor_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [TIMEOUT <s>])
function(velkor_add_gtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main velkor_warnings)
    target_compile_definitions(${name} PRIVATE
        VELKOR_FIXTURES_DIR="${VELKOR_FIXTURES_DIR}"
        VELKOR_SAMPLES_DIR="${VELKOR_SAMPLES_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()

# velkor_add_qttest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [TIMEOUT <s>])
# Runs offscreen (minimal on Windows); tests that need a real X server start their own Xvfb.
function(velkor_add_qttest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test velkor_warnings)
    target_compile_definitions(${name} PRIVATE
        VELKOR_FIXTURES_DIR="${VELKOR_FIXTURES_DIR}"
        VELKOR_SAMPLES_DIR="${VELKOR_SAMPLES_DIR}")
    if(WIN32 AND CMAKE_CROSSCOMPILING)
        # Under wine the program has no console and Qt Test would log to the
        # debugger; the wine runner prints the file. Qt for Windows is built
        # without FreeType, so the platform without a screen is minimal, with
        # the system's fonts.
        add_test(NAME ${name} COMMAND ${name} -o "${CMAKE_CURRENT_BINARY_DIR}/${name}.log,txt")
        set(platform minimal:enable_fonts)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set(platform offscreen)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
endfunction()
