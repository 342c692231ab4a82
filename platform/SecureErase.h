#pragma once
// Overwrites a secret (a key, a password, a cipher's state) with zeros in a
// way the compiler may not leave out as a store that nothing reads.
#include <cstddef>

namespace zelkor {

void EraseSecret(void* secret, std::size_t size);

} // namespace zelkor
