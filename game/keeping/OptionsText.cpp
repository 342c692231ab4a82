/*
 * Turns TKeptOptions into "Key = Value" lines and back through one table, each entry giving a key,
 * the numbers its setting takes, how to set one and the words that show it. Writing shows each
 * setting through the table. Reading sets each candidate number on a copy of the defaults and
 * compares what that copy shows, so only words the writer could produce are taken. Afterwards the
 * depth and the last classic style are made to agree with the difficulty and the board.
 */
#include "game/keeping/OptionsText.h"

#include <algorithm>
#include <array>
#include <optional>

#include "game/logic/Windows.h"

namespace zelkor::game {

namespace {

// One line of the file: its key, the values it takes as numbers, how a
// number is set and how the line shows the setting.
struct TOptionKey {
    std::string_view Key;
    std::vector<int> Values;
    void (*Set)(TKeptOptions&, int);
    std::string_view (*Show)(const TKeptOptions&);
};

std::vector<int> Range(int first, int last) {
    std::vector<int> values;
    for (int v = first; v <= last; ++v) values.push_back(v);
    return values;
}

std::string_view YesNo(bool yes) { return yes ? "Yes" : "No"; }

// The options list's own words for its line `row` (0-based).
template <int Row>
std::string_view ListText(const TKeptOptions& k) {
    // Row indexes the options list's lines; no key here uses rows 8 and 14, and Keep Games writes
    // its own Yes and No.
    return OptionValueText(k.Options, Row);
}

const std::vector<TOptionKey>& Keys() {
    // Built on the first call and shared after; its order is the order lines are written in, and
    // the first key matching a name is the one read.
    static const std::vector<TOptionKey> keys = {
        {"Your Army", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.ArmyChoice = v; }, ListText<0>},
        {"Difficulty", Range(1, 7), [](TKeptOptions& k, int v) { k.Options.Difficulty = v; }, ListText<1>},
        {"Depth", Range(0, 10), [](TKeptOptions& k, int v) { k.Options.DepthChoice = v; }, ListText<2>},
        {"Location", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.Location = v; }, ListText<3>},
        {"Classic Board", Range(1, 3), [](TKeptOptions& k, int v) { k.Options.ClassicBoard = ClassicStyle(v); }, ListText<4>},
        {"Music", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.MusicOn = OnOff(v); }, ListText<5>},
        {"Sound Effects", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.SoundOn = OnOff(v); }, ListText<6>},
        {"Engine Priority", Range(1, 5), [](TKeptOptions& k, int v) { k.Options.EnginePriority = v; }, ListText<7>},
        {"Time Limit", std::vector<int>(kThinkingLimits.begin(), kThinkingLimits.end()),
         [](TKeptOptions& k, int v) { k.Options.ThinkingLimit = v; }, ListText<9>},
        {"Full Rules", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.FullRules = OnOff(v); }, ListText<10>},
        {"Last Move", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.ShowLastMove = OnOff(v); }, ListText<11>},
        {"Check", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.ShowCheck = OnOff(v); }, ListText<12>},
        {"Legal Moves", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.ShowLegalMoves = OnOff(v); }, ListText<13>},
        {"Keep Games", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.KeepGames = OnOff(v); },
         [](const TKeptOptions& k) { return YesNo(k.Options.KeepGames == OnOff::On); }},
        {"Coach", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.Coach = OnOff(v); }, ListText<15>},
        // Kept beside the list.
        {"Bottom Side", Range(1, 2), [](TKeptOptions& k, int v) { k.Options.BottomSide = v; },
         [](const TKeptOptions& k) -> std::string_view {
             // Only 1 and 2 have words; any other number shows empty, so WriteOptionsText leaves
             // the line out.
             return k.Options.BottomSide == 1 ? "Black" : k.Options.BottomSide == 2 ? "White" : "";
         }},
        {"Last Classic Style", Range(2, 3), [](TKeptOptions& k, int v) { k.Options.LastClassicStyle = ClassicStyle(v); },
         [](const TKeptOptions& k) -> std::string_view {
             return k.Options.LastClassicStyle == ClassicStyle::Wood ? "Wood"
                    : k.Options.LastClassicStyle == ClassicStyle::Marble ? "Marble" : "";
         }},
        {"Full Screen", Range(0, 1), [](TKeptOptions& k, int v) { k.FullScreen = v == 1; },
         [](const TKeptOptions& k) { return YesNo(k.FullScreen); }},
    };
    return keys;
}

// A trailing '\r' is dropped as well, so lines ending in "\r\n" read like those ending in '\n'.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Compares ASCII letters without case, so "difficulty = medium" matches the key Difficulty and the
// value Medium; every other byte must match exactly.
bool SameWords(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

TKeptOptions DefaultKeptOptions() {
    // A fresh state gives the game's first options; FullScreen keeps its own initial true.
    TSceneState state;
    SetDefaultOptions(state);
    TKeptOptions kept;
    kept.Options = state.Options;
    return kept;
}

std::string WriteOptionsText(const TKeptOptions& kept) {
    std::string text = "# Zelkor Chess options: \"Key = Value\" lines, as the options list shows them.\n";
    for (const TOptionKey& key : Keys()) {
        const std::string_view value = key.Show(kept);
        if (value.empty()) continue;  // a setting outside what the game offers is not written
        text.append(key.Key).append(" = ").append(value).append("\n");
    }
    return text;
}

bool ReadOptionsText(std::string_view text, TKeptOptions& kept, std::string& why, std::vector<std::string>* ignored) {
    const TKeptOptions defaults = DefaultKeptOptions();
    // Settings with no line stay at their defaults, and a later line with the same key replaces an
    // earlier one, since each match sets `read` again.
    TKeptOptions read = defaults;
    bool known = false;
    // Comments and blank lines are counted too, so the number in `why` is the line's place in the
    // file, counted from 1.
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']') continue;  // a section heading, as other programs write
        const size_t equals = line.find('=');
        const std::string_view name = equals == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, equals));
        // A line without '=', or with nothing before it, rejects the whole file, not just that
        // line.
        if (name.empty()) {
            why = "line " + std::to_string(lineNumber) + " is not \"Key = Value\"";
            kept = defaults;
            return false;
        }
        const std::string_view value = Trim(line.substr(equals + 1));
        const auto key = std::find_if(Keys().begin(), Keys().end(), [&](const TOptionKey& k) { return SameWords(k.Key, name); });
        bool taken = false;
        if (key != Keys().end()) {
            // A known key with a value it cannot take still counts, so such a file is read with
            // that one setting at its default.
            known = true;
            for (int v : key->Values) {
                // The probe starts from the defaults, not from `read`, so the words a number
                // matches do not depend on the lines read before it.
                TKeptOptions probe = defaults;
                key->Set(probe, v);
                if (SameWords(key->Show(probe), value)) {
                    key->Set(read, v);
                    taken = true;
                    break;
                }
            }
        }
        if (!taken && ignored) ignored->emplace_back(name);
    }
    // Empty text, or text of only comments, headings and unknown keys, ends here.
    if (!known) {
        why = "it has no option the game knows";
        kept = defaults;
        return false;
    }
    // A fixed depth goes with "Fixed Depth" alone, as the list sets them.
    TGameOptions& o = read.Options;
    // Example: Difficulty 3 with Depth 5 reads as DepthChoice 0; Difficulty 1 with DepthChoice 0
    // becomes 1.
    if (o.Difficulty != 1) o.DepthChoice = 0;
    else if (o.DepthChoice == 0) o.DepthChoice = 1;
    // A Wood or Marble board overrides whatever the Last Classic Style line said.
    if (o.ClassicBoard == ClassicStyle::Wood || o.ClassicBoard == ClassicStyle::Marble) o.LastClassicStyle = o.ClassicBoard;
    kept = read;
    return true;
}

} // namespace zelkor::game
