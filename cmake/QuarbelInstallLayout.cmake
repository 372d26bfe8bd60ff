# Where the installed programs find their own files: paths relative to the folder of the programs, so that an
# installation works wherever its prefix is (a package's /usr, ~/.local, a scratch folder of a test).
include(GNUInstallDirs)
set(QUARBEL_EXAMPLES_DESTINATION ${CMAKE_INSTALL_DATADIR}/quarbel/examples)
set(QUARBEL_HELPER_DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quarbel)
file(RELATIVE_PATH QUARBEL_EXAMPLES_FROM_PROGRAMS ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${QUARBEL_EXAMPLES_DESTINATION})
file(RELATIVE_PATH QUARBEL_FIGURE_FROM_PROGRAMS ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${QUARBEL_HELPER_DESTINATION}/quarbel-figure)
