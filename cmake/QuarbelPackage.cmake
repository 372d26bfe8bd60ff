# The Debian package: "cpack -G DEB" in the build folder gives quarbel_<version>_<arch>.deb. Its dependencies
# are found by dpkg-shlibdeps from the Debian libraries the programs link; the desktop, MIME and icon caches
# are refreshed by the dpkg triggers of the packages that own them, so the package needs no scripts of its own.
set(CPACK_PACKAGE_NAME quarbel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quarbel")
set(QUARBEL_PACKAGE_MAINTAINER "Quarbel developers <quarbel@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${QUARBEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "patch-clamp acquisition, display and analysis")
set(CPACK_PACKAGE_DESCRIPTION
    "Quarbel drives an AD/DA interface connected to a patch-clamp amplifier,\n"
    "plays stimulation protocols, records and draws the responses sweep by sweep,\n"
    "analyses every sweep online and keeps everything in its own data file.\n"
    "Without hardware it records on an offline emulation or on a simulated cell\n"
    "whose ion channels follow a kinetic model. quarbel-tool records, runs command\n"
    "files and exports data files without a window.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop databases are refreshed by these when they are installed; a machine without them has no use for the
# entries.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info, hicolor-icon-theme")
# The changelog a Debian package carries, dated by SOURCE_DATE_EPOCH where it is set (reproducible builds).
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog
     "quarbel (${PROJECT_VERSION}) stable; urgency=medium\n\n  * Version ${PROJECT_VERSION}.\n\n"
     " -- ${QUARBEL_PACKAGE_MAINTAINER}  ${changelog_date}\n")
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
                   COMMAND ${GZIP} -9n -c ${PROJECT_BINARY_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/debian/changelog.gz
                   DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(quarbel_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quarbel)
include(CPack)
