# The Debian package: both programs, the simulator, the desktop entry, the icons, the AppStream
# metainfo and the manual pages (installed by their folders), with the package's own docs.
# Dependencies come from the binaries through dpkg-shlibdeps. Built by `scripts/package deb`.
include(GNUInstallDirs)

set(MT_PACKAGE_MAINTAINER "mt307c-konfig developers <mt307c-konfig@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(mt_package_doc "${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME}")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${mt_package_doc})
set(mt_changelog "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(OUTPUT "${mt_changelog}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
    COMMAND "${MT_GZIP}" -9 -n -c "${CMAKE_SOURCE_DIR}/packaging/debian/changelog" > "${mt_changelog}"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/debian/changelog"
    VERBATIM)
add_custom_target(mt_package_changelog ALL DEPENDS "${mt_changelog}")
install(FILES "${mt_changelog}" DESTINATION ${mt_package_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for the Kovrel MT-307c radio module")
# CPack puts the summary first and indents each of these lines; an empty line becomes " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Reads and writes the radio channel (81 channels, 414 to 454 MHz) and
the serial rate of a Kovrel MT-307c radio module over a serial line.

The package holds the window mt307c-konfig (in Polish); mt307c, the same
on the command line, on many ports at once, with output for scripts and a
scan that finds a module's rate; and mt307c-sim, a simulated module on a
pseudo-terminal for trying both without hardware.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's layout is measured in Liberation Sans (see the README); DejaVu stands in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
