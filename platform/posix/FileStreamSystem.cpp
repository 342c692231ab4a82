// An open file's size and identity, from fstat.
#include <sys/stat.h>

#include "platform/Streams.h"

namespace zelkor {

uint64_t TFileStream::Size() const {
    if (!file_) return 0;
    // Flushes the stream's buffer first, so the size counts bytes written but still held in
    // memory.
    std::fflush(file_);
    struct stat st {};
    return fstat(fileno(file_), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

TFileIdentity TFileStream::Identity() const {
    TFileIdentity id;
    struct stat st {};
    // A closed stream or a failed fstat gives the identity as default-constructed.
    if (!file_ || fstat(fileno(file_), &st) != 0) return id;
    id.Device = st.st_dev;
    id.Inode = st.st_ino;
    id.Size = static_cast<uint64_t>(st.st_size);
    // Nanoseconds since the epoch: seconds times a billion plus the nanosecond part.
    id.Modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.Changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

} // namespace zelkor
