# The one list of what QUOVANT installs and where. The folders that build the
# programs, the install rules and the Debian package, the end-to-end and
# install tests (through the generated header quovant_programs.h) all read it.
#
#   QV_PROGRAMS       bin/: the programs a user starts
#   QV_HELP_PROGRAMS  libexec/quovant/: the help programs the other programs
#                     start by name (QVPNLH from QVPNL, RSI and the menus'
#                     HELP pages from QVMAIN), never on a user's PATH
#   QV_MANUAL_PAGES   share/man/man1/: one page each (man/NAME.1.in)
#   QV_COMPLETIONS    share/bash-completion/completions/: the tools on the
#                     command-line kit, each file printed by the tool itself
#                     (NAME --bash-completion) at build time
set(QV_PROGRAMS qvmain qvguide qvpnl qvdata qvchart quovant)
set(QV_HELP_PROGRAMS qvpnlh rsi data misc support fib spot move hist)
set(QV_COMPLETIONS qvdata qvchart quovant)
set(QV_MANUAL_PAGES qvmain qvguide qvpnl qvpnlh rsi qvdata qvchart quovant)

# The same lists for C++ (the tests): quovant_programs.h in the build folder.
function(qv_cxx_name_list out)
  set(text "")
  foreach(name ${ARGN})
    string(APPEND text "\"${name}\", ")
  endforeach()
  string(REGEX REPLACE ", $" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
qv_cxx_name_list(QV_CXX_PROGRAMS ${QV_PROGRAMS})
qv_cxx_name_list(QV_CXX_HELP_PROGRAMS ${QV_HELP_PROGRAMS})
qv_cxx_name_list(QV_CXX_COMPLETIONS ${QV_COMPLETIONS})
qv_cxx_name_list(QV_CXX_MANUAL_PAGES ${QV_MANUAL_PAGES})
configure_file(${CMAKE_SOURCE_DIR}/cmake/quovant_programs.h.in
               ${CMAKE_BINARY_DIR}/generated/quovant_programs.h @ONLY)
add_library(qv_program_list INTERFACE)
target_include_directories(qv_program_list INTERFACE ${CMAKE_BINARY_DIR}/generated)
