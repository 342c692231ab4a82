/*
 * Reads text of NAME=VALUE words into a copy of the caller's weights and copies it back only when
 * every word parses, so a bad word leaves the weights untouched. Single names write one int field
 * through a member pointer in kSingles. The three scale names rewrite a whole pair of tables as a
 * percentage of a default-built TMasterWeights. Words apply left to right, so a later word
 * overrides an earlier one for the same field.
 */
#include "chess/master/MasterWeightsText.h"

#include <charconv>

namespace zelkor {

namespace {

// Ties a weight's text name to the int field of TMasterWeights it sets.
struct TSingleWeight {
    std::string_view Name;
    int TMasterWeights::* Field;
};

constexpr TSingleWeight kSingles[] = {
    {"DoubledMg", &TMasterWeights::DoubledMg},
    {"DoubledEg", &TMasterWeights::DoubledEg},
    {"IsolatedMg", &TMasterWeights::IsolatedMg},
    {"IsolatedEg", &TMasterWeights::IsolatedEg},
    {"BishopPairMg", &TMasterWeights::BishopPairMg},
    {"BishopPairEg", &TMasterWeights::BishopPairEg},
    {"RookOpenMg", &TMasterWeights::RookOpenMg},
    {"RookOpenEg", &TMasterWeights::RookOpenEg},
    {"RookHalfOpenMg", &TMasterWeights::RookHalfOpenMg},
    {"RookHalfOpenEg", &TMasterWeights::RookHalfOpenEg},
    {"ShieldPawnMg", &TMasterWeights::ShieldPawnMg},
    {"KingAttackScale", &TMasterWeights::KingAttackScale},
    {"Tempo", &TMasterWeights::Tempo},
};

constexpr std::string_view kScales[] = {"MobilityScale", "PassedScale", "PieceScale"};

template <size_t N>
void Scale(int (&values)[N], const int (&defaults)[N], int percent) {
    // Integer division truncates toward zero. For example, a default of 20 at 150 gives 30, and -7
    // at 50 gives -3.
    for (size_t i = 0; i < N; ++i) values[i] = defaults[i] * percent / 100;
}

} // namespace

std::vector<std::string_view> MasterWeightNames() {
    // The scale names come first, then the single weights in table order.
    std::vector<std::string_view> names(std::begin(kScales), std::end(kScales));
    for (const TSingleWeight& w : kSingles) names.push_back(w.Name);
    return names;
}

bool ReadMasterWeights(std::string_view text, TMasterWeights& weights, std::string& error) {
    // Scales start from these defaults, not from the current values, so MobilityScale=50 given
    // twice still gives half, not a quarter.
    const TMasterWeights defaults;
    TMasterWeights result = weights;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\t' || text[at] == ',') {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',') ++end;
        const std::string_view word = text.substr(at, end - at);
        at = end;
        const size_t eq = word.find('=');
        // Error messages show at most 40 characters of the offending word.
        const std::string shown(word.substr(0, 40));
        if (eq == std::string_view::npos) {
            error = "'" + shown + "' is not NAME=VALUE";
            return false;
        }
        const std::string_view name = word.substr(0, eq), value = word.substr(eq + 1);
        int number = 0;
        // from_chars takes no leading '+', so "Tempo=+5" fails. "5x" also fails, because r.ptr
        // stops before the end.
        const auto r = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() || number < -10000 ||
            number > 10000) {
            error = "'" + shown + "' needs a whole number from -10000 to 10000";
            return false;
        }
        bool known = false;
        // The loop has no break: every entry whose name matches gets the value.
        for (const TSingleWeight& w : kSingles)
            if (w.Name == name) {
                result.*w.Field = number;
                known = true;
            }
        if (name == "MobilityScale") {
            Scale(result.MobilityMg, defaults.MobilityMg, number);
            Scale(result.MobilityEg, defaults.MobilityEg, number);
            known = true;
        } else if (name == "PassedScale") {
            Scale(result.PassedMg, defaults.PassedMg, number);
            Scale(result.PassedEg, defaults.PassedEg, number);
            known = true;
        } else if (name == "PieceScale") {
            Scale(result.PieceMg, defaults.PieceMg, number);
            Scale(result.PieceEg, defaults.PieceEg, number);
            known = true;
        }
        if (!known) {
            error = "unknown weight '" + std::string(name.substr(0, 40)) + "'";
            return false;
        }
    }
    weights = result;
    return true;
}

} // namespace zelkor
