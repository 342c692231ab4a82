#pragma once
// The text of an X selection (the clipboard), read over a connection of
// its own: also a text that its owner hands over in increments (the INCR
// transfer that owners use for a text larger than one request).

#include <chrono>
#include <cstddef>
#include <string>

namespace zelkor {

struct TSelectionText {
    enum class Outcome {
        Text,     // Text holds the selection's text (empty when it is empty)
        NoText,   // nobody owns the selection, or its owner offers no text
        TooLong,  // longer than the limit: read to its end and left out
        Failed,   // Error says why
    };
    Outcome Result = Outcome::NoText;
    std::string Text;
    std::string Error;
};

// Reads the selection `selection` ("CLIPBOARD", "PRIMARY") of the display
// `display` (nullptr: the one DISPLAY names) as UTF-8, keeping at most
// `limit` bytes. A longer text is still read to its end, so that its owner
// is never left waiting, and refused. An owner that is silent for longer
// than `patience` between two steps is given up on.
TSelectionText ReadSelectionText(const char* display, const char* selection, size_t limit,
                                 std::chrono::milliseconds patience);

} // namespace zelkor
