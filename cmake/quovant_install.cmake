# Installing QUOVANT to a prefix, and its Debian package:
#   PREFIX/bin/                 the five programs, qvdata, qvchart and quovant
#   PREFIX/libexec/quovant/     the help programs the menus start by name
#                               (found beside bin/, never on PATH first)
#   PREFIX/share/quovant/sample/ the sample data and qvstart.bat (a folder of
#                               their own: with the prefix ~/.local,
#                               share/quovant is also the default data folder,
#                               and a reinstall must never touch the user's files)
#   PREFIX/share/man/man1/      one page per program
# The build folder is laid out the same way, so build/bin/quovant finds the
# sample data in build/share/quovant/sample.

set(QV_PROGRAMS qvmain qvguide qvpnl qvpnlh rsi qvdata qvchart)
set(QV_HELP_PROGRAMS data misc support fib spot move hist)
set(QV_SHARE_DIR ${CMAKE_BINARY_DIR}/share/quovant/sample)

# The sample data beside the programs, copied again when it changes.
file(GLOB QV_SAMPLE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sample/*.ASC
     ${CMAKE_SOURCE_DIR}/sample/qvstart.bat)
foreach(f ${QV_SAMPLE_FILES})
  get_filename_component(name ${f} NAME)
  configure_file(${f} ${QV_SHARE_DIR}/${name} COPYONLY)
endforeach()

# The quovant command.
configure_file(${CMAKE_SOURCE_DIR}/quovant/quovant.sh ${CMAKE_BINARY_DIR}/bin/quovant @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

# The manual pages: the text every program shares comes from man/shared/.
foreach(part environment terminal data_files exit_status options)
  set(fragment ${CMAKE_SOURCE_DIR}/man/shared/${part}.roff)
  file(READ ${fragment} text)
  string(STRIP "${text}" text)
  string(TOUPPER ${part} upper)
  set(QV_MAN_${upper} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fragment})
endforeach()
file(GLOB QV_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1.in)
set(QV_MAN_BUILT)
foreach(page ${QV_MAN_PAGES})
  get_filename_component(name ${page} NAME_WLE)
  configure_file(${page} ${CMAKE_BINARY_DIR}/share/man/man1/${name} @ONLY)
  list(APPEND QV_MAN_BUILT ${CMAKE_BINARY_DIR}/share/man/man1/${name})
endforeach()

install(TARGETS ${QV_PROGRAMS} RUNTIME DESTINATION bin)
install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/quovant DESTINATION bin)
install(TARGETS ${QV_HELP_PROGRAMS} RUNTIME DESTINATION libexec/quovant)
install(FILES ${QV_SAMPLE_FILES} DESTINATION share/quovant/sample)
install(FILES ${QV_MAN_BUILT} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/quovant)

# The Debian package: its dependencies are what the installed programs link
# (dpkg-shlibdeps finds libncursesw6 and the C and C++ run-time libraries).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quovant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QUOVANT developers <quovant@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode trading aid for the six currency futures")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Daily support and resistance, chart points and data entry for the D MARK, SWISS,\n YEN, CANADA, STERLING and AUSSIE currency futures, in an 80 x 25 colour terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)

add_subdirectory(${CMAKE_SOURCE_DIR}/tests/install ${CMAKE_BINARY_DIR}/tests/install)
