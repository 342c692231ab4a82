// Arbitrary texts read as a table of openings' names, into a table that
// already holds a few: each is refused with a reason and the table stays
// as it was, or every line of it is added.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "chess/notation/San.h"
#include "chess/openings/OpeningTable.h"

using namespace zelkor;

namespace {

const TOpeningTable& Before() {
    static const TOpeningTable table = [] {
        TOpeningTable t;
        std::string why;
        if (!ReadOpeningTable("eco\tname\tpgn\nC00\tFrench Defense\t1. e4 e6\nB20\tSicilian Defense\t1. e4 c5\n", t,
                              why))
            std::abort();
        return t;
    }();
    return table;
}

// The name of the position after 1. e4 e6: the table's first name for it
// stays whatever is read after it.
std::string FrenchName(const TOpeningTable& table) {
    FenPosition start;
    std::string error;
    if (!ParseFen(StartFen, start, error)) std::abort();
    TGamePosition position(start);
    for (std::string_view san : {"e4", "e6"}) {
        const std::optional<engine::EngineMove> move = MoveOfSan(position, san, error);
        if (!move || !position.Play(*move)) std::abort();
    }
    const TOpeningName* name = table.NameOf(position);
    return name ? name->Text() : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TOpeningTable table = Before();
    std::string why;
    if (!ReadOpeningTable(text, table, why)) {
        if (why.empty()) std::abort();  // a refusal always says why
        if (table.Lines() != Before().Lines() || table.Positions() != Before().Positions()) std::abort();
        if (FrenchName(table) != "C00 French Defense") std::abort();
        return 0;
    }
    // Every line but the header is one named line more.
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    if (!text.empty() && text.back() != '\n') ++lines;
    if (table.Lines() != Before().Lines() + lines - 1) std::abort();
    if (table.Positions() < Before().Positions()) std::abort();
    if (FrenchName(table) != "C00 French Defense") std::abort();
    return 0;
}
