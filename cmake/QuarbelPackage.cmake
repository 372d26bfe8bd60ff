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
    "Quarbel drives an AD/DA interface connected to a patch-clamp amplifier, plays stimulation protocols,\n"
    "records and draws the responses sweep by sweep, analyses every sweep online and keeps everything in its own\n"
    "data file. Without hardware it records on an offline emulation or on a simulated cell whose ion channels\n"
    "follow a kinetic model. quarbel-tool records, runs command files and exports data files without a window.")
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
include(CPack)
