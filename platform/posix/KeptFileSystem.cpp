// Kept files on Linux: write(2), fsync(2) and rename(2), which replaces the
// old name in one step.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/KeptFile.h"

namespace zelkor {

namespace {

// Turns an errno into a reason: full disk, read-only disk and missing permission get plain words,
// any other error gets the system's message in parentheses.
std::string Reason(const std::string& what, int error) {
    if (error == ENOSPC || error == EDQUOT) return what + ": the disk is full";
    if (error == EROFS) return what + ": the disk is read-only";
    if (error == EACCES || error == EPERM) return what + ": no permission";
    return what + " (" + std::strerror(error) + ")";
}

// A step stops only when a fault callback is given and it returns false; with no callback every
// step goes on.
bool Stopped(const KeptFileFault& fault, KeptFileStep step) { return fault && !fault(step); }

// Writes every byte, through short writes and interruptions; errno set on failure.
bool WriteAll(int fd, const char* data, size_t size) {
    // Each pass advances by what write reported, so a short write resumes at the first unwritten
    // byte, and EINTR repeats the same write.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes `bytes` in two halves with the fault's steps between them; false
// with the reason.
bool WriteInHalves(int fd, std::string_view bytes, const std::string& name, std::string& why,
                   const KeptFileFault& fault) {
    // For 7 bytes half is 3, so the first write takes 3 and the second 4; for empty contents both
    // writes are empty and only fsync does work.
    const size_t half = bytes.size() / 2;
    if (!WriteAll(fd, bytes.data(), half)) {
        why = Reason("cannot write " + name, errno);
        return false;
    }
    if (Stopped(fault, KeptFileStep::HalfWritten)) {
        why = "writing " + name + " stopped half way (an injected fault)";
        return false;
    }
    if (!WriteAll(fd, bytes.data() + half, bytes.size() - half)) {
        why = Reason("cannot write " + name, errno);
        return false;
    }
    if (Stopped(fault, KeptFileStep::Written)) {
        why = "writing " + name + " stopped before it was flushed (an injected fault)";
        return false;
    }
    if (fsync(fd) != 0) {
        why = Reason("cannot flush " + name + " to the disk", errno);
        return false;
    }
    return true;
}

} // namespace

bool ReplaceKeptFile(const std::filesystem::path& path, std::string_view contents, std::string& why,
                     const KeptFileFault& fault) {
    // A bare name such as "games.txt" has no parent, so the temporary goes in the current folder.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string name = path.string();
    // Beside the file, so that the rename stays on one file system; the
    // process number keeps two copies of the program apart.
    const std::string temporary =
        (folder / ("." + path.filename().string() + ".new-" + std::to_string(getpid()))).string();
    // O_NOFOLLOW refuses a symbolic link at the temporary name, and O_TRUNC empties a leftover
    // temporary with the same process number.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        why = Reason("cannot write " + name, errno);
        return false;
    }
    // Removes the temporary, closing the descriptor first unless it is already closed, and gives
    // false so that each failure can return through it.
    const auto abandon = [&](bool open) {
        if (open) close(fd);
        unlink(temporary.c_str());
        return false;
    };
    if (Stopped(fault, KeptFileStep::Opened)) {
        why = "writing " + name + " stopped after the temporary file was opened (an injected fault)";
        return abandon(true);
    }
    if (!WriteInHalves(fd, contents, name, why, fault)) return abandon(true);
    if (Stopped(fault, KeptFileStep::Flushed)) {
        why = "writing " + name + " stopped before the rename (an injected fault)";
        return abandon(true);
    }
    // close can report a write error that the earlier calls did not, so its failure abandons the
    // temporary instead of renaming it.
    if (close(fd) != 0) {
        why = Reason("cannot write " + name, errno);
        return abandon(false);
    }
    // After a failed rename the old file is as it was and the temporary is removed.
    if (rename(temporary.c_str(), name.c_str()) != 0) {
        why = Reason("cannot put " + name + " in place", errno);
        return abandon(false);
    }
    // Past the rename the new contents are already in place under the name, so there is no
    // temporary left to remove.
    if (Stopped(fault, KeptFileStep::Renamed)) {
        why = "writing " + name + " stopped before its folder was flushed (an injected fault)";
        return false;
    }
    // The rename lasts once the folder is on the disk too.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool AppendToKeptFile(const std::filesystem::path& path, std::string_view record, std::string& why,
                      const KeptFileFault& fault) {
    const std::string name = path.string();
    // O_NONBLOCK keeps the open from waiting on a named pipe; the fstat check that follows turns
    // away anything that is not an ordinary file.
    const int fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        why = Reason("cannot add to " + name, errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "cannot add to " + name + ": it is not an ordinary file";
        close(fd);
        return false;
    }
    // Back to blocking writes, so that WriteAll does not fail with EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bool ok = true;
    if (Stopped(fault, KeptFileStep::Opened)) {
        why = "adding to " + name + " stopped after it was opened (an injected fault)";
        ok = false;
    }
    if (ok) ok = WriteInHalves(fd, record, name, why, fault);
    // The file is closed on every path; a close failure is reported only when nothing failed
    // before it, so the first reason is kept.
    if (close(fd) != 0 && ok) {
        why = Reason("cannot add to " + name, errno);
        ok = false;
    }
    return ok;
}

} // namespace zelkor
