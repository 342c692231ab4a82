/*
 * Tells whether standard error goes to a terminal, through _isatty.
 */
#include "platform/Console.h"

#include <cstdio>
#include <io.h>

namespace zelkor {

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

} // namespace zelkor
