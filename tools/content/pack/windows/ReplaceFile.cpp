// Replacing a file on Windows: the bytes go to a temporary file beside it,
// which is flushed to the disk and then moved over the old one in one step
// (MoveFileEx, written through); the temporary file is removed when
// anything fails, and by a console's Ctrl+C or close while it exists.
#include "tools/content/pack/ReplaceFile.h"

#include <windows.h>
// Windows names a call of its own so; ours is meant here.
#undef ReplaceFile

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace zelkor {

namespace {

std::mutex gReplacing;
std::wstring gTemporary;  // changed only under gReplacing
std::atomic<bool> gTemporaryExists{false};

std::string SystemMessage(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

std::wstring Wide(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
}

BOOL WINAPI OnConsoleEvent(DWORD) {
    if (gTemporaryExists.load()) DeleteFileW(gTemporary.c_str());
    return FALSE;  // the default handler ends the program
}

} // namespace

bool ReplaceFile(const std::string& path, const void* data, size_t size, std::string& error) {
    std::lock_guard lock(gReplacing);
    const std::wstring target = Wide(path);
    gTemporary = target + L".tmp-" + std::to_wstring(GetCurrentProcessId());
    HANDLE file = CreateFileW(gTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot create a temporary file beside " + path + ": " + SystemMessage(GetLastError());
        return false;
    }
    gTemporaryExists = true;
    const auto* bytes = static_cast<const char*>(data);
    bool ok = true;
    DWORD code = 0;
    for (size_t done = 0; ok && done < size;) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(file, bytes + done, piece, &written, nullptr) && written > 0;
        if (!ok) code = GetLastError();
        done += written;
    }
    if (ok && !FlushFileBuffers(file)) {
        ok = false;
        code = GetLastError();
    }
    CloseHandle(file);
    if (ok && !MoveFileExW(gTemporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        code = GetLastError();
    }
    if (!ok) {
        DeleteFileW(gTemporary.c_str());
        error = "cannot write " + path + ": " + SystemMessage(code);
    }
    gTemporaryExists = false;
    return ok;
}

void RemoveTemporaryFileOnSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

} // namespace zelkor
