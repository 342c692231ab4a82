/*
 * Zeroes a secret's bytes with explicit_bzero, which the compiler may not remove.
 */
#include "platform/SecureErase.h"

#include <string.h>

namespace zelkor {

void EraseSecret(void* secret, std::size_t size) { explicit_bzero(secret, size); }

} // namespace zelkor
