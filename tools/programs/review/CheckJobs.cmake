# Checks zelkor-review as a user runs it: the same file reviewed by one
# worker and by two gives the same output, byte for byte; a game it cannot
# read is named on standard error and passed over (exit status 1), and the
# others are written out. Run for the native program and for the Windows one
# (through RUN, the emulator).
#
#   cmake -DREVIEW=<program> [-DRUN=<emulator>] -DGAMES=<file.pgn> -DSCRATCH=<folder> -P CheckJobs.cmake

cmake_minimum_required(VERSION 3.20)
foreach(var REVIEW GAMES SCRATCH)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${SCRATCH}")

foreach(jobs 1 2)
  execute_process(COMMAND ${RUN} "${REVIEW}" --nodes 30000 --jobs ${jobs} "${GAMES}"
                  OUTPUT_FILE "${SCRATCH}/jobs-${jobs}.pgn" ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 900)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "zelkor-review --jobs ${jobs} ended with ${status}, not 1 (a game passed over):\n${errors}")
  endif()
  if(NOT errors MATCHES "game 2 \\(line 12\\): ")
    message(FATAL_ERROR "zelkor-review --jobs ${jobs} did not name the game it cannot read:\n${errors}")
  endif()
endforeach()
file(READ "${SCRATCH}/jobs-1.pgn" one)
file(READ "${SCRATCH}/jobs-2.pgn" two)
if(NOT one STREQUAL two)
  message(FATAL_ERROR "one worker and two wrote different reviews:\n--- jobs 1\n${one}\n--- jobs 2\n${two}")
endif()
if(NOT one MATCHES "\\[%eval " OR NOT one MATCHES "Scholar's mate")
  message(FATAL_ERROR "the reviewed games are missing:\n${one}")
endif()
