# Installing QUOVANT to a prefix, and its Debian package:
#   PREFIX/bin/                 the programs a user starts, qvdata and quovant
#   PREFIX/share/bash-completion/completions/ the completion of qvdata,
#                               qvchart and quovant (found by bash-completion
#                               when the prefix is /usr or ~/.local)
#   PREFIX/libexec/quovant/     the help programs the others start by name
#                               (found beside bin/, never on PATH first)
#   PREFIX/share/quovant/sample/ the sample data and qvstart.bat (a folder of
#                               their own: with the prefix ~/.local,
#                               share/quovant is also the default data folder,
#                               and a reinstall must never touch the user's files)
#   PREFIX/share/man/man1/      one page per program, compressed
#   PREFIX/share/doc/quovant/   the README, the copyright and the changelog
# The build folder is laid out the same way, so build/bin/quovant finds the
# sample data in build/share/quovant/sample. What goes to bin/ and libexec/ is
# the list in cmake/quovant_programs.cmake.

set(QV_SHARE_DIR ${CMAKE_BINARY_DIR}/share/quovant/sample)

# The sample data beside the programs, copied again when it changes.
file(GLOB QV_SAMPLE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sample/*.ASC
     ${CMAKE_SOURCE_DIR}/sample/qvstart.bat)
foreach(f ${QV_SAMPLE_FILES})
  get_filename_component(name ${f} NAME)
  configure_file(${f} ${QV_SHARE_DIR}/${name} COPYONLY)
endforeach()

# The bash completion of each tool, printed by the tool from the same
# definitions as its command line and its --help.
set(QV_COMPLETION_DIR ${CMAKE_BINARY_DIR}/share/bash-completion/completions)
set(QV_COMPLETION_FILES)
foreach(name ${QV_COMPLETIONS})
  set(file ${QV_COMPLETION_DIR}/${name})
  add_custom_command(OUTPUT ${file}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_COMPLETION_DIR}
                     COMMAND sh -c "\"$0\" --bash-completion > \"$1\"" $<TARGET_FILE:${name}> ${file}
                     DEPENDS ${name} VERBATIM)
  list(APPEND QV_COMPLETION_FILES ${file})
endforeach()
add_custom_target(qv_completions ALL DEPENDS ${QV_COMPLETION_FILES})

# The manual pages: the text every program shares comes from man/shared/.
foreach(part environment terminal data_files exit_status options)
  set(fragment ${CMAKE_SOURCE_DIR}/man/shared/${part}.roff)
  file(READ ${fragment} text)
  string(STRIP "${text}" text)
  string(TOUPPER ${part} upper)
  set(QV_MAN_${upper} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fragment})
endforeach()
set(QV_MAN_BUILT)
foreach(name ${QV_MANUAL_PAGES})
  set(page ${CMAKE_BINARY_DIR}/share/man/man1/${name}.1)
  configure_file(${CMAKE_SOURCE_DIR}/man/${name}.1.in ${page} @ONLY)
  list(APPEND QV_MAN_BUILT ${page})
endforeach()

# The package's documents as Debian wants them: manual pages and the
# changelog compressed with gzip -9n (no name or time inside, so two builds
# give the same bytes).
set(QV_PACKAGE_DOC_DIR ${CMAKE_BINARY_DIR}/package)
set(QV_RELEASE_DATE "Fri, 25 Dec 2026 00:00:00 +0000")
# The maintainer: QV_PACKAGE_MAINTAINER, else Debian's own DEBFULLNAME and
# DEBEMAIL, else a stand-in on the reserved .invalid domain that says so.
set(QV_PACKAGE_MAINTAINER_DEFAULT "QUOVANT maintainers <maintainers@quovant.invalid>")
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(QV_PACKAGE_MAINTAINER_DEFAULT "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
set(QV_PACKAGE_MAINTAINER "${QV_PACKAGE_MAINTAINER_DEFAULT}"
    CACHE STRING "Maintainer of the Debian package: Name <address> (default $DEBFULLNAME <$DEBEMAIL>)")
if(QV_PACKAGE_MAINTAINER MATCHES "[.]invalid>$")
  message(STATUS "Debian package maintainer: ${QV_PACKAGE_MAINTAINER} "
                 "(set -DQV_PACKAGE_MAINTAINER=\"Name <address>\" for a real one)")
endif()
set(QV_PACKAGE_DATE "${QV_RELEASE_DATE}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/copyright.in ${QV_PACKAGE_DOC_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/changelog.in ${QV_PACKAGE_DOC_DIR}/changelog @ONLY)
set(QV_GZIPPED)
foreach(file ${QV_MAN_BUILT} ${QV_PACKAGE_DOC_DIR}/changelog)
  get_filename_component(name ${file} NAME)
  set(gz ${QV_PACKAGE_DOC_DIR}/gz/${name}.gz)
  add_custom_command(OUTPUT ${gz}
                     COMMAND ${CMAKE_COMMAND} -E copy ${file} ${QV_PACKAGE_DOC_DIR}/gz/${name}
                     COMMAND gzip -9nf ${QV_PACKAGE_DOC_DIR}/gz/${name}
                     DEPENDS ${file} VERBATIM)
  list(APPEND QV_GZIPPED ${gz})
endforeach()
add_custom_target(qv_package_docs ALL DEPENDS ${QV_GZIPPED})
list(TRANSFORM QV_MANUAL_PAGES PREPEND ${QV_PACKAGE_DOC_DIR}/gz/ OUTPUT_VARIABLE QV_MAN_GZIPPED)
list(TRANSFORM QV_MAN_GZIPPED APPEND .1.gz)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS ${QV_PROGRAMS} RUNTIME DESTINATION bin)
install(FILES ${QV_COMPLETION_FILES} DESTINATION share/bash-completion/completions)
install(TARGETS ${QV_HELP_PROGRAMS} RUNTIME DESTINATION libexec/quovant)
install(FILES ${QV_SAMPLE_FILES} DESTINATION share/quovant/sample)
install(FILES ${QV_MAN_GZIPPED} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${QV_PACKAGE_DOC_DIR}/copyright
              ${QV_PACKAGE_DOC_DIR}/gz/changelog.gz
        DESTINATION share/doc/quovant)

# The Debian package: its dependencies are what the installed programs link
# (dpkg-shlibdeps finds libncursesw6 and the C and C++ run-time libraries).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quovant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode trading aid for the six currency futures")
# The long description as CPack writes it into the control file: each line
# within 80 columns, and none starting with a blank (CPack puts the one blank
# in front of each line, and a line that starts with two is shown verbatim),
# no semicolon (it would split the list). It names every command the package
# puts on PATH and the help pages it keeps for them.
set(QV_PACKAGE_DESCRIPTION_LINES
    "Daily support and resistance, Fibonacci levels, R.S.I., moving averages,"
    "chart points and data entry for the D MARK, SWISS, YEN, CANADA, STERLING"
    "and AUSSIE currency futures, in an 80 x 25 colour terminal. The commands:"
    "qvmain, the main program. qvguide, its help guide. qvpnl, the purchase and"
    "sale calculator, with its help page qvpnlh. rsi, the help page of the"
    "relative strength index. qvdata, to import and export the daily files as"
    "CSV, check them and print a day's levels. qvchart, the chart of a daily"
    "file with every level on it. quovant, which starts QUOVANT in a data"
    "folder that lasts.")
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${QV_PACKAGE_DESCRIPTION_LINES})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(QV_TESTS)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/install ${CMAKE_BINARY_DIR}/tests/install)
endif()
