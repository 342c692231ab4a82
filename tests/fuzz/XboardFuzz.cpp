// Arbitrary lines from an xboard engine, read as the ladder reads them.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/measure/ladder/XboardLine.h"

using namespace zelkor::ladder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const TXboardLine line = ParseXboardLine(text.substr(start, end - start));
        // What the match relies on: a move has its text, a feature line its pairs.
        if (line.Kind == TXboardLine::TKind::Move && line.Text.empty()) std::abort();
        if (line.Kind == TXboardLine::TKind::Feature && line.Features.empty()) std::abort();
        if (line.Kind != TXboardLine::TKind::Feature && !line.Features.empty()) std::abort();
        for (const auto& feature : line.Features)
            if (feature.first.empty()) std::abort();
        start = end + 1;
    }
    return 0;
}
