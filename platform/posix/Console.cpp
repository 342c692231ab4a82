/*
 * Reports whether standard error goes to a terminal, through isatty.
 */
#include "platform/Console.h"

#include <unistd.h>

namespace zelkor {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

} // namespace zelkor
