#pragma once
// What a command-line program asks of its console.

namespace zelkor {

// Whether standard error is a terminal (where a progress line may be
// rewritten in place) rather than a file or a pipe.
bool StandardErrorIsTerminal();

} // namespace zelkor
