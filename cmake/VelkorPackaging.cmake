# Packages of the program (cpack in the build folder): on Windows a zip that
# players unpack and start from; on Linux a Debian package.
if(NOT VELKOR_WITH_APP)
    return()
endif()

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

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    # The window program alone, with what it loads: the players' download.
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL program)
    set(CPACK_PACKAGE_FILE_NAME "VelkorHelp-${PROJECT_VERSION}-win64")
    set(CPACK_ARCHIVE_PROGRAM_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
    # Unpacking gives one folder with the program in it.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # What the libraries do not say: Qt's X11 and Wayland platform plugins, and
    # the Chinese faces the window's 宋体 falls back to, the same ones the
    # set-up script installs for the Linux build (resources/font-packages.txt).
    set(_velkor_font_list "${PROJECT_SOURCE_DIR}/resources/font-packages.txt")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_velkor_font_list}")
    # Every line that is a package name; the notes start with #.
    file(STRINGS "${_velkor_font_list}" _velkor_fonts ENCODING UTF-8 REGEX "^[a-z0-9][a-z0-9+.-]+$")
    if(NOT _velkor_fonts)
        message(FATAL_ERROR "${_velkor_font_list} names no font packages")
    endif()
    list(JOIN _velkor_fonts ", " _velkor_fonts)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ${_velkor_fonts}")
endif()

include(CPack)
