#pragma once
// The finished games: one PGN file that any chess program opens, only ever
// added to, a whole game at a time. A game cut short by a crash while it
// was added is found by where the complete games end. The player's record
// against each level is counted from the games' tags.

#include <map>
#include <string>
#include <string_view>

namespace zelkor::game {

// The length of the part of `text` made of complete games: every game in it
// ends with its result. What follows (a game cut short, or anything else
// that is not a game) is the tail to set aside.
size_t CompleteGamesLength(std::string_view text);

// How the player fared against one level.
struct TLevelRecord {
    int Won = 0, Drawn = 0, Lost = 0;
    bool operator==(const TLevelRecord&) const = default;
};

// The player's record against each level, by the level's name ("Medium",
// "depth 5").
class TGamesTally {
public:
    // Counts the games of `text` (a whole file, or one game's record); a
    // game without the tags of a game against this program, or without a
    // result, is passed over.
    void AddGames(std::string_view text);
    TLevelRecord Against(const std::string& level) const;

private:
    std::map<std::string, TLevelRecord> levels_;
};

// The level in a computer's name ("Zelkor Chess (Medium)" gives "Medium");
// empty for any other name.
std::string LevelOfName(std::string_view name);

// "Against Medium: 3 won, 1 drawn, 5 lost".
std::string RecordLine(std::string_view level, const TLevelRecord& record);

} // namespace zelkor::game
