# What `cmake --install` puts under the prefix, and the Debian package.
#   bin/                 meridock, tintlist, telrig and the other programs
#                        (the install(TARGETS) rule in each program's folder)
#   share/meridock/      the supplied files; an installed program started in a
#                        folder without them finds them here
#                        (services/supplied_files.h)
#   share/man/man1, man5 the manual pages (man/)
#   share/doc/meridock/  the README, the copyright file (the MIT licence of
#                        LICENSE in Debian's machine-readable form) and the
#                        changelog, compressed as Debian keeps it
set(MERIDOCK_SUPPLIED_FILES
    ${PROJECT_SOURCE_DIR}/data/LETTER.INF
    ${PROJECT_SOURCE_DIR}/data/A-READ.1ST
    ${PROJECT_SOURCE_DIR}/data/A-READ.2ND
    ${PROJECT_SOURCE_DIR}/data/tintlist.cfg)
install(FILES ${MERIDOCK_SUPPLIED_FILES} DESTINATION share/meridock)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION share/doc/meridock)
set(MERIDOCK_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${MERIDOCK_CHANGELOG}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${MERIDOCK_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${MERIDOCK_CHANGELOG})
install(FILES ${MERIDOCK_CHANGELOG} DESTINATION share/doc/meridock)

# The Debian package: `cpack` in a build directory, or `./run package`.
# Its dependencies are the shared libraries the programs link (found by
# dpkg-shlibdeps: libc6, libstdc++6, libgcc-s1, libsqlite3-0, libvterm0,
# libcairo2, libpq5).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME meridock)
set(CPACK_PACKAGE_VENDOR "Meridock")
set(CPACK_PACKAGE_CONTACT "Meridock developers <developers@meridock.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client and prospect manager for insurance agents")
set(CPACK_PACKAGE_DESCRIPTION "A keyboard-driven client file on an 80 x 25 text screen: individuals and
companies with memos, a paged browse list, tagging, form letters, mailing
labels and a client report on the printer, a letter editor, a catalog of
100 ready-made letters, a colour directory lister (tintlist) and a modem
dialer (telrig).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font of the PDF print jobs; lp for printing through CUPS.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
include(CPack)

# The installed-system test (tests/installed_e2e_test.cpp) installs this
# build, so everything that is installed must be built before it runs.
if(TARGET meridock_e2e_tests)
  add_dependencies(meridock_e2e_tests man_pages changelog)
  foreach(program meridock-io mendfile)
    if(TARGET ${program})
      add_dependencies(meridock_e2e_tests ${program})
    endif()
  endforeach()
endif()
