# What is installed and packaged (cpack in the build folder): on Windows a zip
# that players unpack and start from, on Linux a Debian package. Read once
# both programs are defined, so that a build without the window still
# installs the command with its read-me, licence and manual page.
include(GNUInstallDirs)

set(_velkor_resources "${PROJECT_SOURCE_DIR}/resources")
set(_velkor_packaging "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${_velkor_packaging}")

set(CPACK_PACKAGE_NAME velkor-help)
set(CPACK_PACKAGE_VENDOR "Morvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Decoration catalogue helper for the farm and pasture games")
set(CPACK_PACKAGE_DESCRIPTION
    "Downloads the farm or pasture decoration catalogue and lists the decorations
that cost something and give experience. Sorts them by any column, copies IDs,
suit series and item names, and joins the selected IDs for the custom
applications of Velkor. Simplified Chinese interface. With velkor-catalogue,
the same reading on the command line for scripts and spreadsheets.")
set(CPACK_PACKAGE_CONTACT "Morvane community <velkor@morvane.example>")
set(CPACK_STRIP_FILES ON)

# velkor_windows_text(<output> <text>): a text file with CR LF
# line ends, so that Notepad on any Windows shows it right.
function(velkor_windows_text output text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${output}" "${text}")
endfunction()

# velkor_read(<source> <variable>): a file of the tree or the host read at
# configure time, which runs again when the file changes.
function(velkor_read source variable)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    file(READ "${source}" text)
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# velkor_install_gzipped(<source> <destination> <name>): <source> compressed
# as Debian's policy has it (gzip -9n: the most, no name or time stored) at
# install time, since the command's manual page is made by the build.
function(velkor_install_gzipped source destination name)
    set(gzipped "${_velkor_packaging}/gzip/${name}.gz")
    install(CODE "
        if(NOT EXISTS [[${source}]])
            message(FATAL_ERROR [[${source} is missing; the build makes it]])
        endif()
        file(MAKE_DIRECTORY [[${_velkor_packaging}/gzip]])
        execute_process(COMMAND gzip -9n -c [[${source}]] OUTPUT_FILE [[${gzipped}]] COMMAND_ERROR_IS_FATAL ANY)
        " COMPONENT program)
    install(FILES "${gzipped}" DESTINATION "${destination}" COMPONENT program)
endfunction()

# ---- The programs, in a folder of their own on Windows.
if(WIN32)
    set(_velkor_bin_dir .)
    set(_velkor_doc_dir .)
else()
    set(_velkor_bin_dir "${CMAKE_INSTALL_BINDIR}")
    set(_velkor_doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME}")
endif()
install(TARGETS velkor-catalogue RUNTIME DESTINATION "${_velkor_bin_dir}" COMPONENT program)
if(VELKOR_WITH_APP)
    install(TARGETS VelkorHelp RUNTIME DESTINATION "${_velkor_bin_dir}" COMPONENT program)
endif()

# 说明.txt, the players' read-me, kept in the tree with plain line ends and
# written out with CR LF (its byte-order mark is in the source); the same
# bytes go beside VelkorHelp.exe in the zip and into the .deb's
# documentation folder.
set(VELKOR_README "${_velkor_packaging}/readme/说明.txt" CACHE INTERNAL "The players' read-me as packaged")
velkor_read("${_velkor_resources}/readme/说明.txt" _velkor_readme)
velkor_windows_text("${VELKOR_README}" "${_velkor_readme}")
install(FILES "${VELKOR_README}" DESTINATION "${_velkor_doc_dir}" COMPONENT program)

# The project's licence: its text, and the copyright line the packages repeat.
set(_velkor_license "${PROJECT_SOURCE_DIR}/LICENSE")
velkor_read("${_velkor_license}" _velkor_license_text)
if(NOT _velkor_license_text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "${_velkor_license} has no \"Copyright (c) ...\" line before the licence's terms")
endif()
set(_velkor_copyright "${CMAKE_MATCH_1}")
set(_velkor_license_terms "${CMAKE_MATCH_2}")

# Boost's licence, for Asio and Beast, whose header code is compiled into
# both programs: the paragraph of Debian's copyright file for the headers.
set(_velkor_boost_copyright /usr/share/doc/libboost1.74-dev/copyright)
if(NOT EXISTS "${_velkor_boost_copyright}")
    message(FATAL_ERROR "${_velkor_boost_copyright} is missing (Debian: libboost1.74-dev, see tools/install_packages.sh)")
endif()
velkor_read("${_velkor_boost_copyright}" _velkor_boost_text)
string(FIND "${_velkor_boost_text}" "\nLicense: BSL-1.0\n Boost Software License" _velkor_at)
if(_velkor_at EQUAL -1)
    message(FATAL_ERROR "${_velkor_boost_copyright} holds no text of the Boost Software License")
endif()
math(EXPR _velkor_at "${_velkor_at} + 1")
string(SUBSTRING "${_velkor_boost_text}" ${_velkor_at} -1 _velkor_boost_text)
string(FIND "${_velkor_boost_text}" "\n\n" _velkor_at)
string(SUBSTRING "${_velkor_boost_text}" 0 ${_velkor_at} _velkor_bsl_paragraph)
# The paragraph's body as plain text: one space off each line, "." for a blank one.
string(REGEX REPLACE "^License: BSL-1.0\n" "" _velkor_bsl_text "${_velkor_bsl_paragraph}")
string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" _velkor_bsl_text "${_velkor_bsl_text}")
string(REGEX REPLACE "(^|\n) " "\\1" _velkor_bsl_text "${_velkor_bsl_text}")

if(WIN32)
    # ---- The players' zip: the window program alone, with what it loads.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL program)
    set(CPACK_PACKAGE_FILE_NAME "VelkorHelp-${PROJECT_VERSION}-win64")
    set(CPACK_ARCHIVE_PROGRAM_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
    # Unpacking gives one folder with the program in it.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)

    # The Qt and mingw runtime DLLs and the two Qt plugins the program loads
    # by name. CMake looks the imported DLL names up in lower case, as Windows
    # would, but this host's file system tells case apart: a folder of
    # lower-case links stands for the folders that hold the DLLs.
    set(_velkor_deploy_executables "[[$<TARGET_FILE:velkor-catalogue>]]")
    set(_velkor_deploy_modules "")
    set(_velkor_dll_dirs "")
    foreach(dll IN LISTS VELKOR_MINGW_RUNTIME_DLLS)
        get_filename_component(dir "${dll}" DIRECTORY)
        list(APPEND _velkor_dll_dirs "${dir}")
    endforeach()
    if(VELKOR_WITH_APP)
        find_package(Qt6 REQUIRED COMPONENTS Widgets)
        install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms COMPONENT program)
        install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles COMPONENT program)
        string(APPEND _velkor_deploy_executables " [[$<TARGET_FILE:VelkorHelp>]]")
        set(_velkor_deploy_modules
            "[[$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>]] [[$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>]]")
        get_target_property(_velkor_qtcore Qt6::Core IMPORTED_LOCATION_RELEASE)
        get_filename_component(_velkor_qt_bin "${_velkor_qtcore}" DIRECTORY)
        list(APPEND _velkor_dll_dirs "${_velkor_qt_bin}")
    endif()
    set(_velkor_dll_index "${_velkor_packaging}/dll-index")
    file(REMOVE_RECURSE "${_velkor_dll_index}")
    file(MAKE_DIRECTORY "${_velkor_dll_index}")
    foreach(dir IN LISTS _velkor_dll_dirs)
        file(GLOB dlls "${dir}/*.dll")
        foreach(dll IN LISTS dlls)
            get_filename_component(name "${dll}" NAME)
            string(TOLOWER "${name}" name)
            if(NOT EXISTS "${_velkor_dll_index}/${name}")
                file(CREATE_LINK "${dll}" "${_velkor_dll_index}/${name}" SYMBOLIC)
            endif()
        endforeach()
    endforeach()
    # The DLLs themselves are found and copied at install time, by
    # cmake/VelkorDeployWindows.cmake, from the settings written here.
    set(_velkor_deploy_settings "${_velkor_packaging}/VelkorDeployWindows-$<CONFIG>.cmake")
    file(GENERATE OUTPUT "${_velkor_deploy_settings}" CONTENT "# Generated by cmake/VelkorPackaging.cmake.
set(VELKOR_DEPLOY_EXECUTABLES ${_velkor_deploy_executables})
set(VELKOR_DEPLOY_MODULES ${_velkor_deploy_modules})
set(VELKOR_DEPLOY_DLL_INDEX [[${_velkor_dll_index}]])
set(VELKOR_DEPLOY_OBJDUMP [[${CMAKE_OBJDUMP}]])
set(VELKOR_DEPLOY_STRIP [[${CMAKE_STRIP}]])
include([[${PROJECT_SOURCE_DIR}/cmake/VelkorDeployWindows.cmake]])
")
    install(SCRIPT "${_velkor_deploy_settings}" COMPONENT program)

    # licenses\: the licences of the project and of everything the zip
    # carries, as Debian ships them for the packages the programs are built
    # from (the texts in /usr/share/common-licenses, a package's terms in its
    # /usr/share/doc/<package>/copyright).
    set(_velkor_licenses "${_velkor_packaging}/licenses")
    file(REMOVE_RECURSE "${_velkor_licenses}")
    # Name in the zip, then the file it is made from.
    set(_velkor_license_sources
        "VelkorHelp-LICENSE.txt;${_velkor_license}"
        # libstdc++-6.dll and libgcc_s_seh-1.dll: GCC's runtime, GPL-3.0 with the GCC Runtime Library Exception.
        "mingw-w64-gcc-runtime.txt;/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright"
        # libwinpthread-1.dll, with the rest of mingw-w64.
        "mingw-w64-winpthreads.txt;/usr/share/doc/mingw-w64-x86-64-dev/copyright"
        # velkor-catalogue.exe's workbooks: zlib, Debian's own build for
        # mingw-w64, linked in.
        "zlib.txt;/usr/share/doc/libz-mingw-w64-dev/copyright")
    if(VELKOR_WITH_APP)
        list(APPEND _velkor_license_sources
            "Qt-LGPL-3.0.txt;/usr/share/common-licenses/LGPL-3"
            "Qt-GPL-3.0.txt;/usr/share/common-licenses/GPL-3"
            "Qt-copyright.txt;/usr/share/doc/libqt6core6/copyright")
    endif()
    list(LENGTH _velkor_license_sources _velkor_count)
    math(EXPR _velkor_last "${_velkor_count} - 1")
    foreach(index RANGE 0 ${_velkor_last} 2)
        math(EXPR source_index "${index} + 1")
        list(GET _velkor_license_sources ${index} name)
        list(GET _velkor_license_sources ${source_index} source)
        if(NOT EXISTS "${source}")
            message(FATAL_ERROR "${source}, the source of the zip's licenses/${name}, is missing; "
                "the set-up script and the Windows stage install its package")
        endif()
        velkor_read("${source}" text)
        velkor_windows_text("${_velkor_licenses}/${name}" "${text}")
    endforeach()
    velkor_windows_text("${_velkor_licenses}/Boost-BSL-1.0.txt"
        "Boost (Asio and Beast, compiled into the programs), from Debian's ${_velkor_boost_copyright}:\n\n${_velkor_bsl_text}\n")
    if(VELKOR_WITH_APP)
        # Which Qt, from which source and how it was built: the note the
        # LGPL asks of whoever passes Qt's DLLs on.
        execute_process(COMMAND dpkg-query -W -f=\${Version} qt6-base-dev
            OUTPUT_VARIABLE VELKOR_QT_DEBIAN_VERSION COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "+" "%2B" VELKOR_QT_DEBIAN_VERSION_URL "${VELKOR_QT_DEBIAN_VERSION}")
        execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/tools/windows/build_qt.sh" --configure-options
            OUTPUT_VARIABLE _velkor_options OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/windows/build_qt.sh")
        # One option a line; a value given apart ("-G Ninja") stays on its option's line.
        string(REPLACE "\n" ";" _velkor_options "${_velkor_options}")
        set(VELKOR_QT_CONFIGURE_OPTIONS "")
        foreach(option IN LISTS _velkor_options)
            if(option MATCHES "^-" OR VELKOR_QT_CONFIGURE_OPTIONS STREQUAL "")
                string(APPEND VELKOR_QT_CONFIGURE_OPTIONS "\n    ${option}")
            else()
                string(APPEND VELKOR_QT_CONFIGURE_OPTIONS " ${option}")
            endif()
        endforeach()
        string(APPEND VELKOR_QT_CONFIGURE_OPTIONS "\n")
        string(SUBSTRING "${VELKOR_QT_CONFIGURE_OPTIONS}" 1 -1 VELKOR_QT_CONFIGURE_OPTIONS)
        velkor_read("${_velkor_resources}/licenses/Qt.txt.in" _velkor_note)
        string(CONFIGURE "${_velkor_note}" _velkor_note @ONLY)
        velkor_windows_text("${_velkor_licenses}/Qt.txt" "${_velkor_note}")
    endif()
    install(DIRECTORY "${_velkor_licenses}/" DESTINATION licenses COMPONENT program)
else()
    # ---- The Debian package.
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # A helper for players, not a game itself.
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(VELKOR_WITH_APP)
        # What the libraries do not say: Qt's X11 and Wayland platform
        # plugins, and the Chinese faces the window's 宋体 falls back to, the
        # same ones the set-up script installs for the Linux build
        # (resources/font-packages.txt).
        set(_velkor_font_list "${_velkor_resources}/font-packages.txt")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_velkor_font_list}")
        # Every line that is a package name; the notes start with #.
        file(STRINGS "${_velkor_font_list}" _velkor_fonts ENCODING UTF-8 REGEX "^[a-z0-9][a-z0-9+.-]+$")
        if(NOT _velkor_fonts)
            message(FATAL_ERROR "${_velkor_font_list} names no font packages")
        endif()
        list(JOIN _velkor_fonts ", " _velkor_fonts)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ${_velkor_fonts}")
    endif()

    # The copyright file in Debian's machine-readable form: the project, and
    # Boost's code compiled in; every other library is a package of its own.
    string(REGEX REPLACE "\n+$" "" _velkor_terms "${_velkor_license_terms}")
    string(REGEX REPLACE "\n\n" "\n.\n" _velkor_terms "${_velkor_terms}")
    string(REGEX REPLACE "\n" "\n " _velkor_terms " ${_velkor_terms}")
    file(WRITE "${_velkor_packaging}/copyright" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: VelkorHelp
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}
Comment: The programs are built with Boost's header-only Asio and Beast,
 whose code is compiled into them (License: BSL-1.0 below, from Debian's
 ${_velkor_boost_copyright}). Qt and the other libraries they
 use are the shared libraries of their own Debian packages.

Files: *
Copyright: ${_velkor_copyright}
License: Expat

License: Expat
${_velkor_terms}

${_velkor_bsl_paragraph}
")
    install(FILES "${_velkor_packaging}/copyright" DESTINATION "${_velkor_doc_dir}" COMPONENT program)

    # The changelog, in Debian's format; a native package's is changelog.gz.
    # Its newest entry is the version being built (VelkorRelease.cmake), whose
    # date the AppStream release repeats.
    set(_velkor_changelog "${_velkor_resources}/debian/changelog")
    velkor_install_gzipped("${_velkor_changelog}" "${_velkor_doc_dir}" changelog)

    # The manual pages: the command's made by the build from its option
    # table, the window program's kept in the tree and dated by the build.
    set(_velkor_man_dir "${CMAKE_INSTALL_MANDIR}/man1")
    velkor_install_gzipped("${PROJECT_BINARY_DIR}/man/velkor-catalogue.1" "${_velkor_man_dir}" velkor-catalogue.1)
    if(VELKOR_WITH_APP)
        velkor_install_gzipped("${PROJECT_BINARY_DIR}/man/VelkorHelp.1" "${_velkor_man_dir}" VelkorHelp.1)

        # The menu entry, its icons and what software centres show of it.
        install(FILES "${_velkor_resources}/velkor-help.desktop"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT program)
        # The sizes tools/make_icons.py renders, and the SVG they come from.
        file(GLOB _velkor_icons CONFIGURE_DEPENDS "${_velkor_resources}/icons/program-*.png")
        foreach(icon IN LISTS _velkor_icons)
            string(REGEX REPLACE ".*/program-([0-9]+)\\.png$" "\\1" size "${icon}")
            install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
                    RENAME velkor-help.png COMPONENT program)
        endforeach()
        install(FILES "${_velkor_resources}/icons/program.svg"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
                RENAME velkor-help.svg COMPONENT program)
        # Where the picture of the window that software centres show is
        # published: docs/window.png, as tools/screenshot_window.sh makes it.
        set(VELKOR_SCREENSHOT_ADDRESS "${VELKOR_COMMUNITY_ADDRESS}velkor-help/window.png"
            CACHE STRING "Address of the window's screenshot named in the AppStream metadata")
        # The AppStream identifier, after the maker's domain.
        set(VELKOR_APPSTREAM_ID example.morvane.velkor_help)
        set(VELKOR_HOMEPAGE "${VELKOR_COMMUNITY_ADDRESS}")
        configure_file("${_velkor_resources}/velkor-help.metainfo.xml.in"
            "${_velkor_packaging}/${VELKOR_APPSTREAM_ID}.metainfo.xml" @ONLY)
        install(FILES "${_velkor_packaging}/${VELKOR_APPSTREAM_ID}.metainfo.xml"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT program)
    endif()
endif()

include(CPack)
