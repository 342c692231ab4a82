// The instance lock on Linux: flock(2) on an open file, which the kernel
// drops with the last descriptor when the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/InstanceLock.h"

namespace zelkor {

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::Acquire(const std::filesystem::path& path, bool& held, std::string& why) {
    held = false;
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        why = "cannot open " + path.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    int result = 0;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        held = error == EWOULDBLOCK;
        why = held ? "another copy holds " + path.string() : "cannot lock " + path.string() + " (" + std::strerror(error) + ")";
        return false;
    }
    handle_ = fd;
    locked_ = true;
    return true;
}

void TInstanceLock::Release() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing drops the lock
    handle_ = -1;
    locked_ = false;
}

} // namespace zelkor
