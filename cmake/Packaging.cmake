# The Debian package, made by CPack (scripts/package.sh): both programs and every file that
# data/ installs, under /usr, binaries stripped, library dependencies computed by
# dpkg-shlibdeps from the binaries themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kestrum developers")
set(KESTRUM_PACKAGE_MAINTAINER "The Kestrum developers <kestrum@localhost>" CACHE STRING
    "The Debian package's Maintainer field")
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

include(CPack)
