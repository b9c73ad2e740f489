# The Debian package, made by CPack (scripts/package.sh): both programs, every file that
# data/ installs and the package's copyright file and changelog, under /usr, binaries
# stripped, library dependencies computed by dpkg-shlibdeps from the binaries themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kestrum developers")
set(KESTRUM_PACKAGE_MAINTAINER "The Kestrum developers <kestrum@kestrum.org>" CACHE STRING
    "The Debian package's Maintainer field")
# Build trees configured earlier hold the former default, an address at localhost, which
# lintian refuses.
if(KESTRUM_PACKAGE_MAINTAINER STREQUAL "The Kestrum developers <kestrum@localhost>")
    set(KESTRUM_PACKAGE_MAINTAINER "The Kestrum developers <kestrum@kestrum.org>" CACHE STRING
        "The Debian package's Maintainer field" FORCE)
endif()
set(CPACK_PACKAGE_CONTACT "${KESTRUM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find newsgroups on a Usenet server and count their articles")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kestrum_1.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION news)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# F1 opens the manual through xdg-open; without it the program says that help cannot be shown.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
# After the synopsis (the summary above); CPack indents it and turns the empty line into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Kestrum asks a news server over NNTP which newsgroups contain a text and how
many articles each of them holds, and shows them in a list sorted by name or
by count. The search text is a pattern (*, ? and [...]). Servers with LIST
COUNTS give exact counts in one command; for others each group is asked in
turn.

This package holds the desktop program kestrum (Qt 6) and the command-line
tool kestrum-find, which prints the groups as a table, TSV, CSV or JSON.")

# The package's own documents in /usr/share/doc/kestrum, which Debian wants in every package
# and a plain `cmake --install` leaves out (component debian-doc, installed only by CPack):
# - copyright, in Debian's machine-readable format, with the copyright line and the licence
#   text taken from LICENSE (the MIT licence is "Expat" in that format);
# - changelog.gz, the Debian changelog, the name a native package (no Debian revision) gives
#   it, compressed without name and time stamp so that equal sources make equal packages.
set(debianDoc ${PROJECT_BINARY_DIR}/debian)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licenseText)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT licenseText MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" followed by the licence text")
endif()
set(KESTRUM_COPYRIGHT "${CMAKE_MATCH_1}")
# A field's continuation lines: each indented by one space, an empty one written as " .".
string(STRIP "${CMAKE_MATCH_2}" licenseBody)
string(REPLACE "\n\n" "\n.\n" licenseBody "${licenseBody}")
string(REPLACE "\n" "\n " KESTRUM_LICENSE_TEXT " ${licenseBody}")
configure_file(${PROJECT_SOURCE_DIR}/data/debian/copyright.in ${debianDoc}/copyright @ONLY)
add_custom_command(OUTPUT ${debianDoc}/changelog.gz
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${debianDoc}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog
    COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${debianDoc}/changelog.gz)
install(FILES ${debianDoc}/copyright ${debianDoc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrum COMPONENT debian-doc EXCLUDE_FROM_ALL)
# The whole project as without components, and the documents above.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian-doc;/")

include(CPack)
