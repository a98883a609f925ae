# plix_generate_season makes the season its options ask for, counted in the
# database by SQLite's own shell, and refuses sizes it cannot make without
# making anything.
#
#   cmake -DPROGRAM=<plix_generate_season> -DSQLITE3=<sqlite3> -DSCRATCH=<folder> -P CheckGenerateSeason.cmake
file(REMOVE_RECURSE ${SCRATCH})
set(ENV{PLIX_DATA_DIR} ${SCRATCH}/data)
set(ENV{PLIX_CONFIG_DIR} ${SCRATCH}/config)

function(count sql expected)
  execute_process(COMMAND ${SQLITE3} ${SCRATCH}/data/seasons/Small/season.sqlite "${sql}" OUTPUT_VARIABLE got
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0" OR NOT got STREQUAL "${expected}")
    message(FATAL_ERROR "${sql}: \"${got}\", not \"${expected}\"")
  endif()
endfunction()

# Refused: each names what is wrong, and no season is made.
foreach(wrong "--matches;3" "--teams;21" "--teams;x" "--seed;-1" "--matches" "--bogus" "Small;extra")
  execute_process(COMMAND ${PROGRAM} ${wrong} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "2" OR NOT err MATCHES "plix_generate_season: .*Try plix_generate_season --help")
    message(FATAL_ERROR "plix_generate_season ${wrong}: ended with ${rc}, said: ${err}")
  endif()
  if(EXISTS ${SCRATCH}/data/seasons)
    message(FATAL_ERROR "plix_generate_season ${wrong} made a season")
  endif()
endforeach()

execute_process(COMMAND ${PROGRAM} --season Small --matches 12 --teams=6 --seed 3 RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT out MATCHES "6 teams, 12 matches")
  message(FATAL_ERROR "plix_generate_season ended with ${rc}: ${out}${err}")
endif()
count("SELECT COUNT(*) FROM COMPETITIONS" 12)
count("SELECT COUNT(*) FROM TEAMS" 6)
# Half the teams in each of the two conferences.
count("SELECT GROUP_CONCAT(n) FROM (SELECT COUNT(*) AS n FROM CONFTEAMS GROUP BY CONFID ORDER BY CONFID)" "3,3")
# Every match is between two of those teams, never a team against itself.
count("SELECT COUNT(*) FROM COMPETITIONS WHERE H_TMID = V_TMID OR H_TMID NOT IN (SELECT TMID FROM TEAMS) OR V_TMID NOT IN (SELECT TMID FROM TEAMS)" 0)
file(REMOVE_RECURSE ${SCRATCH})
