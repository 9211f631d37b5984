# The release being built: its date is the newest entry's of the Debian
# changelog, which names the version, so that the date of every page and
# record that shows one (the manual pages, the AppStream release) is declared
# there once and a build never depends on the day it runs. Read before the
# programs, whose manual pages carry it.
set(_velkor_changelog "${PROJECT_SOURCE_DIR}/resources/debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_velkor_changelog}")
file(READ "${_velkor_changelog}" _velkor_changelog_text)
if(NOT _velkor_changelog_text MATCHES "^velkor-help \\(([^)]+)\\)")
    message(FATAL_ERROR "${_velkor_changelog} does not start with an entry of velkor-help")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${_velkor_changelog}'s newest entry is version ${CMAKE_MATCH_1}, "
        "the project is ${PROJECT_VERSION}: add the entry of ${PROJECT_VERSION}")
endif()
if(NOT _velkor_changelog_text MATCHES "\n -- [^\n]+>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "${_velkor_changelog}'s newest entry has no trailer line with its date")
endif()
set(_velkor_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _velkor_months "${CMAKE_MATCH_2}" _velkor_month)
math(EXPR _velkor_month "${_velkor_month} + 1")
math(EXPR _velkor_day "${CMAKE_MATCH_1}")
if(_velkor_month LESS 10)
    string(PREPEND _velkor_month 0)
endif()
if(_velkor_day LESS 10)
    string(PREPEND _velkor_day 0)
endif()
set(VELKOR_RELEASE_DATE "${CMAKE_MATCH_3}-${_velkor_month}-${_velkor_day}")

# The window program's manual page, written by hand, with the release's
# version and date filled in.
configure_file("${PROJECT_SOURCE_DIR}/resources/man/VelkorHelp.1.in" "${PROJECT_BINARY_DIR}/man/VelkorHelp.1" @ONLY)
