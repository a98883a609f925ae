# Runs a program of the build as a newcomer would try it: PROGRAM ARGS
# (default --help), with no display and with data and settings folders of
# its own. It must exit 0, print what EXPECT matches on standard output,
# nothing on its error output, and make no file (no season named "--help").
#
#   cmake -DPROGRAM=<file> -DSCRATCH=<folder> [-DARGS=a;b] [-DEXPECT=<regex>] -P CheckProgramHelp.cmake
if(NOT DEFINED ARGS)
  set(ARGS --help)
endif()
if(NOT DEFINED EXPECT)
  set(EXPECT "^Usage: ")
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(ENV{PLIX_DATA_DIR} ${SCRATCH}/data)
set(ENV{PLIX_CONFIG_DIR} ${SCRATCH}/config)
set(ENV{HOME} ${SCRATCH})
set(ENV{XDG_DATA_HOME} ${SCRATCH}/share)
set(ENV{XDG_CONFIG_HOME} ${SCRATCH}/etc)
# A program that opened a window here would fail to find a display.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
get_filename_component(name ${PROGRAM} NAME)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "${name} ${ARGS} ended with ${rc}\nout: ${out}\nerr: ${err}")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "${name} ${ARGS} printed no \"${EXPECT}\" on standard output:\n${out}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${name} ${ARGS} wrote to its error output:\n${err}")
endif()
file(GLOB_RECURSE made LIST_DIRECTORIES true ${SCRATCH}/*)
if(made)
  message(FATAL_ERROR "${name} ${ARGS} made files: ${made}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
