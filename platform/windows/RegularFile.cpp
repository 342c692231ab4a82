// Opening an ordinary file on Windows: the handle is opened first and
// examined (a folder, a pipe or a device is refused), then handed to the C
// library, so that what is examined is what is read.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <filesystem>
#include <system_error>

namespace zelkor {

namespace {

std::string SystemMessage(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

} // namespace

std::FILE* OpenRegularFile(const std::string& path, std::string& why, uint64_t maxSize) {
    const std::filesystem::path name(std::u8string(path.begin(), path.end()));
    // Backup semantics lets a folder be opened too, so that it can be named.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                  ? "there is no such file"
                  : "it cannot be opened (" + SystemMessage(error) + ")";
        return nullptr;
    }
    const DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    std::string refused;
    if (type == FILE_TYPE_PIPE)
        refused = "it is a named pipe, not a file";
    else if (type == FILE_TYPE_CHAR)
        refused = "it is a device, not a file";
    else if (type != FILE_TYPE_DISK)
        refused = "it is not an ordinary file";
    else if (!GetFileInformationByHandle(handle, &info))
        refused = "it cannot be examined (" + SystemMessage(GetLastError()) + ")";
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        refused = "it is a folder, not a file";
    if (refused.empty()) {
        const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        if (size > maxSize)
            refused = "it holds " + std::to_string(size) + " bytes, more than " + std::to_string(maxSize);
    }
    if (!refused.empty()) {
        why = refused;
        CloseHandle(handle);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        why = "it cannot be opened (no file descriptor is left)";
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (!file) {
        why = "it cannot be opened (no file descriptor is left)";
        _close(fd);  // closes the handle too
    }
    return file;
}

} // namespace zelkor
