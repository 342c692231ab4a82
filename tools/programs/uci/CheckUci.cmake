# Checks the UCI program as a chess program sees it, through its standard
# input and output: perft counts of the standard positions, and for every
# position of the benchmark the depth-5 move and node count that
# tools/measure/bench/expected.txt holds for the levels' search (Level Depth). Run for the native program and for the
# Windows one (through RUN, the emulator).
#
#   cmake -DUCI=<program> [-DRUN=<emulator>] -DPOSITIONS=<positions.fen>
#         -DEXPECTED=<expected.txt> -DSCRATCH=<folder> -P CheckUci.cmake

cmake_minimum_required(VERSION 3.20)
foreach(var UCI POSITIONS EXPECTED SCRATCH)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${SCRATCH}")

# Runs the program on `commands` (lines); its output in `out`. Standard
# input ends after the commands: the program finishes its search first.
function(uci commands out)
  file(WRITE "${SCRATCH}/input.txt" "${commands}")
  execute_process(COMMAND ${RUN} "${UCI}" INPUT_FILE "${SCRATCH}/input.txt" OUTPUT_VARIABLE text
                  ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${UCI} ended with ${status} on:\n${commands}\n${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures 0)

# The published perft counts of the standard test positions.
set(PERFT
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|5|4865609"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|4|4085603"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|5|674624"
  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|4|422333"
  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|4|2103487"
)
foreach(entry IN LISTS PERFT)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 fen)
  list(GET parts 1 depth)
  list(GET parts 2 nodes)
  uci("position fen ${fen}\ngo perft ${depth}\n" out)
  if(NOT out MATCHES "perft ${depth} nodes ([0-9]+)")
    message(SEND_ERROR "no perft count for ${fen}:\n${out}")
    math(EXPR failures "${failures} + 1")
  elseif(NOT CMAKE_MATCH_1 EQUAL nodes)
    message(SEND_ERROR "perft ${depth} of ${fen}: ${CMAKE_MATCH_1} nodes, not ${nodes}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# The benchmark's positions at depth 5.
file(STRINGS "${POSITIONS}" lines)
set(fens)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE " *;.*$" "" fen "${line}")
  list(APPEND fens "${fen}")
endforeach()
file(STRINGS "${EXPECTED}" expected REGEX "^5 ")
list(LENGTH expected count)
if(count EQUAL 0)
  message(FATAL_ERROR "no depth-5 lines in ${EXPECTED}")
endif()
foreach(line IN LISTS expected)
  string(REPLACE " " ";" parts "${line}")
  list(GET parts 1 index)
  list(GET parts 2 move)
  list(GET parts 3 nodes)
  list(GET fens ${index} fen)
  uci("setoption name Level value Depth\nposition fen ${fen}\ngo depth 5\n" out)
  # The last report before the move is the whole search's.
  string(REGEX MATCHALL "nodes [0-9]+" reports "${out}")
  list(POP_BACK reports last)
  string(REGEX MATCH "bestmove ([a-h1-8qrbn]+)" found "${out}")
  set(best "${CMAKE_MATCH_1}")
  if(NOT best STREQUAL move OR NOT last STREQUAL "nodes ${nodes}")
    message(SEND_ERROR "position ${index} (${fen}) at depth 5: ${best} with ${last}, not ${move} with nodes ${nodes}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} checks failed")
endif()
message(STATUS "${UCI}: perft counts and ${count} depth-5 searches as expected")
