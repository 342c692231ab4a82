// Kept files on Windows: WriteFile, FlushFileBuffers, and MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, which replaces the old
// name in one step and returns once the move is on the disk.
#include <windows.h>

#include "platform/KeptFile.h"

namespace zelkor {

namespace {

// u8string keeps names outside the code page, which string() would refuse; the UTF-8 bytes are
// copied into a plain string for messages.
std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Common errors become words; any other code appears as its number in parentheses after `what`.
std::string Reason(const std::string& what, DWORD error) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return what + ": the disk is full";
    if (error == ERROR_WRITE_PROTECT) return what + ": the disk is read-only";
    if (error == ERROR_ACCESS_DENIED) return what + ": no permission";
    return what + " (error " + std::to_string(error) + ")";
}

// True only when a fault hook is set and it returns false for this step; with no hook nothing
// stops.
bool Stopped(const KeptFileFault& fault, KeptFileStep step) { return fault && !fault(step); }

// WriteFile takes a DWORD count, so larger sizes go in 1 GiB (0x40000000) chunks, and each round
// advances by what was actually written. For example, 2.5 GiB goes as 1, 1 and 0.5 GiB.
bool WriteAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
        data += written;
        size -= written;
    }
    return true;
}

// The hook is asked between the halves and after the whole, so a test can leave a torn or an
// unflushed file. FlushFileBuffers then puts the bytes on the disk before the caller goes on. With
// 5 bytes the halves are 2 and 3.
bool WriteInHalves(HANDLE file, std::string_view bytes, const std::string& name, std::string& why,
                   const KeptFileFault& fault) {
    const size_t half = bytes.size() / 2;
    if (!WriteAll(file, bytes.data(), half)) {
        why = Reason("cannot write " + name, GetLastError());
        return false;
    }
    if (Stopped(fault, KeptFileStep::HalfWritten)) {
        why = "writing " + name + " stopped half way (an injected fault)";
        return false;
    }
    if (!WriteAll(file, bytes.data() + half, bytes.size() - half)) {
        why = Reason("cannot write " + name, GetLastError());
        return false;
    }
    if (Stopped(fault, KeptFileStep::Written)) {
        why = "writing " + name + " stopped before it was flushed (an injected fault)";
        return false;
    }
    if (!FlushFileBuffers(file)) {
        why = Reason("cannot flush " + name + " to the disk", GetLastError());
        return false;
    }
    return true;
}

} // namespace

bool ReplaceKeptFile(const std::filesystem::path& path, std::string_view contents, std::string& why,
                     const KeptFileFault& fault) {
    // The contents go to a sibling file that is then moved over `path`, so readers see either the
    // old contents or all of the new.
    const std::string name = Utf8(path);
    std::filesystem::path temporary = path;
    // For example, save.dat in process 4120 is written as save.dat.new-4120, so two processes do
    // not share a temporary name.
    temporary += L".new-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = Reason("cannot write " + name, GetLastError());
        return false;
    }
    // Removes the temporary file on each failure before the move. The handle, opened with no
    // sharing, is closed first so that the delete can go through.
    const auto abandon = [&](bool open) {
        if (open) CloseHandle(file);
        DeleteFileW(temporary.c_str());
        return false;
    };
    if (Stopped(fault, KeptFileStep::Opened)) {
        why = "writing " + name + " stopped after the temporary file was opened (an injected fault)";
        return abandon(true);
    }
    if (!WriteInHalves(file, contents, name, why, fault)) return abandon(true);
    if (Stopped(fault, KeptFileStep::Flushed)) {
        why = "writing " + name + " stopped before the rename (an injected fault)";
        return abandon(true);
    }
    // Closed before the move, since a file opened with no sharing cannot be moved while its handle
    // is open.
    CloseHandle(file);
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = Reason("cannot put " + name + " in place", GetLastError());
        return abandon(false);
    }
    // The new contents are already in place here; this fault only makes the call report failure.
    if (Stopped(fault, KeptFileStep::Renamed)) {
        why = "writing " + name + " stopped after the rename (an injected fault)";
        return false;
    }
    return true;
}

// FILE_APPEND_DATA alone puts each write at the current end of the file, and OPEN_ALWAYS creates
// the file when it is absent.
bool AppendToKeptFile(const std::filesystem::path& path, std::string_view record, std::string& why,
                      const KeptFileFault& fault) {
    const std::string name = Utf8(path);
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = Reason("cannot add to " + name, GetLastError());
        return false;
    }
    // Refuses a pipe or character device that the name might open, since appending and flushing
    // are meant for a file on disk.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        why = "cannot add to " + name + ": it is not an ordinary file";
        CloseHandle(file);
        return false;
    }
    bool ok = true;
    if (Stopped(fault, KeptFileStep::Opened)) {
        why = "adding to " + name + " stopped after it was opened (an injected fault)";
        ok = false;
    }
    if (ok) ok = WriteInHalves(file, record, name, why, fault);
    // Closed on every path past the type check, whether or not the write succeeded.
    CloseHandle(file);
    return ok;
}

} // namespace zelkor
