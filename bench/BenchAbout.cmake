# Writes OUT, the C++ file that gives a bench its name and what it measures
# for its --help: the name NAME, and the opening comment of its source SRC
# (the lines that begin with "//" before anything else), as it stands there.
#
#   cmake -DNAME=<bench> -DSRC=<file> -DOUT=<file> -P BenchAbout.cmake
file(READ ${SRC} text)
string(REGEX MATCH "^(//[^\n]*\n)+" about "${text}")
if(about STREQUAL "")
  message(FATAL_ERROR "${SRC} opens with no comment saying what the bench measures")
endif()
string(REGEX REPLACE "(^|\n)// ?" "\\1" about "${about}")
string(CONCAT content "// Made by bench/BenchAbout.cmake from ${SRC}.\n"
       "extern const char* const kPlixBenchName = \"${NAME}\";\n"
       "extern const char* const kPlixBenchAbout = R\"about(${about})about\";\n")
# Rewritten only when it changes, so that the bench is not compiled again
# for nothing.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUT} "${content}")
endif()
