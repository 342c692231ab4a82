# Checks that each conversion of the chess vocabulary lives in one place:
# the board's squares and the engines' 0-based squares (chess/core/
# EngineSquares.h), the piece letters (chess/core/Piece.h), the numbers that
# stand for a side (chess/core/Side.h), and between the board component and
# the engines' position (chess/rules/BoardAndEngine.h).
# A copy of one of them elsewhere in the program's sources fails the check.
#
#   cmake -DROOT=<source tree> -P tools/testing/check-vocabulary.cmake

cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source tree) is not set")
endif()

# name @ regular expression @ the files that may hold it (relative to ROOT, by commas)
set(RULES
  "a square made 0-based by hand@SquareIndex\\([^()]*\\) *- *1@chess/core/EngineSquares.h,chess/core/Square.h"
  "a 0-based square made a board square by hand@static_cast<Square>\\([^()]* *\\+ *1\\)@chess/core/EngineSquares.h"
  "a table of piece letters@\"(PNBRQK|pnbrqk|NBRQ|nbrq|PNBRQKpnbrqk)\"@chess/core/Piece.h"
  "a side made a number by hand@(whiteToMove_?|WhiteToMove(\\(\\))?|[^A-Za-z_.]white) *\\? *(-?1 *: *-?1|0 *: *1|1 *: *0|(engine::)?White *: *(engine::)?Black)@chess/core/Side.h"
  "the scene's side to move read by hand@SideToMove *[!=]= *-?1([^0-9]|$)@chess/core/Side.h"
  "a piece letter's side read by hand@ColorOfLetter\\([^)]*\\) *== *[01]([^0-9]|$)@chess/core/Piece.h"
  "a board loaded into an engine position by hand@Load\\([a-z_]*\\.Cells\\(\\)@chess/rules/BoardAndEngine.h"
  "an engine move played on the board by hand@SetPromotionPiece\\(.*PromotionLetter@chess/rules/BoardAndEngine.h"
  "the game's position keys gathered by hand@PositionsSoFar\\(\\).*KeyOfSquares@chess/rules/BoardAndEngine.h"
)

set(sources)
foreach(top platform chess assets render audio game app tools)
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
  list(APPEND sources ${found})
endforeach()
# The engine as first written is kept as it was: the tests compare with it.
list(FILTER sources EXCLUDE REGEX "^tools/testing/reference-engine/")

set(failures 0)
foreach(rule IN LISTS RULES)
  string(REPLACE "@" ";" parts "${rule}")
  list(GET parts 0 name)
  list(GET parts 1 pattern)
  list(GET parts 2 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  foreach(source IN LISTS sources)
    if(source IN_LIST allowed)
      continue()
    endif()
    file(STRINGS "${ROOT}/${source}" hits REGEX "${pattern}")
    foreach(hit IN LISTS hits)
      string(STRIP "${hit}" hit)
      if(hit MATCHES "^//")
        continue()  # a comment may name what it describes
      endif()
      message(SEND_ERROR "${source}: ${name}: ${hit}")
      math(EXPR failures "${failures} + 1")
    endforeach()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} conversion(s) written again outside their one place")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources hold no second copy of a conversion")
