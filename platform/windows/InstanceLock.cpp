// The instance lock on Windows: LockFileEx on an open file, which the
// system drops when the handle is closed or the process ends.
#include <windows.h>

#include <cstdint>

#include "platform/InstanceLock.h"

namespace zelkor {

// Closing the handle drops the lock, so destroying the object frees the file for another copy.
TInstanceLock::~TInstanceLock() { Release(); }

// Any lock this object already held is released first; `held` tells apart "another process has it"
// from other failures, which only fill `why`.
bool TInstanceLock::Acquire(const std::filesystem::path& path, bool& held, std::string& why) {
    held = false;
    Release();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = "cannot open " + path.string() + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    OVERLAPPED at{};
    // One byte at offset zero is locked exclusively, and the call fails at once instead of waiting
    // while another process holds it.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        // These two errors are taken to mean another copy holds the byte; any other error is
        // reported with its number.
        held = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
        why = held ? "another copy holds " + path.string() : "cannot lock " + path.string() + " (error " + std::to_string(error) + ")";
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    locked_ = true;
    return true;
}

// Can be called when nothing is held: the handle is closed only while locked_, and both fields are
// reset either way.
void TInstanceLock::Release() {
    if (locked_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
    locked_ = false;
}

} // namespace zelkor
