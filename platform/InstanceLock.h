#pragma once
// One copy of the game at a time keeps the user's games: a lock on a file
// in the user's folder, held for the life of the process. The system
// releases it when the process ends in any way, a crash or SIGKILL
// included, so that a copy that died never blocks the next one.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zelkor {

class TInstanceLock {
public:
    TInstanceLock() = default;
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the lock on `path` (made if missing) without waiting. False
    // when another process holds it (`held` true) or the file cannot be
    // opened (`held` false, the reason in `why`).
    bool Acquire(const std::filesystem::path& path, bool& held, std::string& why);
    // Gives the lock up (also on destruction).
    void Release();
    bool Locked() const { return locked_; }

private:
    bool locked_ = false;
    intptr_t handle_ = -1;  // the system's file descriptor or handle
};

} // namespace zelkor
