#pragma once
// Piece letters: "PNBRQK" White, "pnbrqk" Black, a blank for an empty square.

#include <optional>
#include <string_view>

#include "chess/core/Side.h"

namespace zelkor {

inline constexpr std::string_view PieceAlphabet = " PNBRQKpnbrqk";
inline constexpr char Blank = ' ';

constexpr bool IsPieceAlphabet(char c) {
    return c != '\0' && PieceAlphabet.find(c) != std::string_view::npos;
}

// 1 for a white piece (a letter in "B".."R"), 0 for a black one ("b".."r"),
// -1 for a blank or any other character, which therefore counts as empty.
constexpr int ColorOfLetter(char c) {
    if (c >= 'B' && c <= 'R') return 1;
    if (c >= 'b' && c <= 'r') return 0;
    return -1;
}

// The side of a piece letter; none for a blank or any other character.
constexpr std::optional<Side> SideOfLetter(char c) { return SideOfPieceColor(ColorOfLetter(c)); }

// The letters of the six kinds in the engines' order: pawn, knight, bishop,
// rook, queen, king (EngineTypes.h numbers them 0..5).
inline constexpr std::string_view WhitePieceLetters = "PNBRQK";
inline constexpr std::string_view BlackPieceLetters = "pnbrqk";

// 0..5 for a letter of either side in that order; -1 for a blank or any
// other character.
constexpr int PieceIndexOfLetter(char c) {
    if (c == '\0') return -1;
    if (const size_t i = WhitePieceLetters.find(c); i != std::string_view::npos) return static_cast<int>(i);
    if (const size_t i = BlackPieceLetters.find(c); i != std::string_view::npos) return static_cast<int>(i);
    return -1;
}

// The letter of kind 0..5 for a side; a blank for any other index.
constexpr char PieceLetterOf(int index, Side side) {
    if (index < 0 || index > 5) return Blank;
    return (IsWhite(side) ? WhitePieceLetters : BlackPieceLetters)[static_cast<size_t>(index)];
}

constexpr char ToUpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ToLowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace zelkor
