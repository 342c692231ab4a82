/*
 * Names the calling thread as the system shows it.
 */
#include "platform/ThreadName.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace zelkor {

// Cut to 15 bytes, since Linux refuses thread names longer than 15 characters plus the terminator.
void NameCurrentThread(const char* name) {
    std::string shortName(name, strnlen(name, 15));
    (void)pthread_setname_np(pthread_self(), shortName.c_str());
}

} // namespace zelkor
