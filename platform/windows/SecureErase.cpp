/*
 * Zeroes a secret's bytes in place through SecureZeroMemory.
 */
#include "platform/SecureErase.h"

#include <windows.h>

namespace zelkor {

void EraseSecret(void* secret, std::size_t size) { SecureZeroMemory(secret, size); }

} // namespace zelkor
