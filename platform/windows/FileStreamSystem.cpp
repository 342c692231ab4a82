// An open file's size and identity, from the file's handle: the volume and
// file index tell the file, the times its changes.
#include <io.h>
#include <windows.h>

#include "platform/Streams.h"

namespace zelkor {

namespace {

HANDLE HandleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

int64_t Nanoseconds(const FILETIME& time) {
    // 100-ns steps since 1601.
    return int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime) * 100;
}

} // namespace

// Through a seek to the end and back, which writes out what is pending and
// keeps what was read ahead (the C library's fflush on a stream being read
// drops its buffer here, and the position with it).
uint64_t TFileStream::Size() const {
    if (!file_) return 0;
    const long long at = _ftelli64(file_);
    if (at < 0 || _fseeki64(file_, 0, SEEK_END) != 0) return 0;
    const long long end = _ftelli64(file_);
    _fseeki64(file_, at, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

TFileIdentity TFileStream::Identity() const {
    TFileIdentity id;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file_ || !GetFileInformationByHandle(HandleOf(file_), &info)) return id;
    id.Device = info.dwVolumeSerialNumber;
    id.Inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.Size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id.Modified = Nanoseconds(info.ftLastWriteTime);
    id.Changed = Nanoseconds(info.ftCreationTime);
    return id;
}

} // namespace zelkor
