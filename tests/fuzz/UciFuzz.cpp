// Arbitrary protocol lines fed to a UCI session (searches kept shallow).

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/programs/uci/UciSession.h"

using namespace zelkor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UciSession::Options options;
    // The depths, the perft limit and the hash size are kept small, so a fuzzed go or perft
    // command finishes quickly.
    options.Synchronous = true;
    options.DefaultDepth = 1;
    options.MaxDepth = 2;
    options.MaxPerftDepth = 2;
    options.MaxSearchDepth = 2;
    options.HashMb = 1;
    size_t out = 0;
    // The output callback only adds up line lengths; the session's replies are not checked.
    UciSession session([&](const std::string& line) { out += line.size(); }, options);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    // The loop uses <= so that the last piece of text still reaches HandleLine even without a
    // trailing newline. "a\nb" gives "a" then "b", and empty input gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // When HandleLine returns false, the remaining lines are not fed.
        if (!session.HandleLine(text.substr(start, end - start))) break;
        start = end + 1;
    }
    return 0;
}
