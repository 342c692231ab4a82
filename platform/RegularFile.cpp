/*
 * Reads a whole regular file into memory through OpenRegularFile, in 64 KiB chunks, and refuses it
 * once it holds more than maxSize bytes.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

namespace zelkor {

bool ReadRegularFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why, uint64_t maxSize) {
    bytes.clear();
    std::FILE* file = OpenRegularFile(path, why, maxSize);
    if (!file) return false;
    // The size is checked again as the bytes come: a file may grow.
    uint8_t buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        // The check comes before the insert, so bytes never grows past maxSize. With maxSize
        // 100000, a second full 65536-byte chunk fails.
        if (bytes.size() + n > maxSize) {
            why = "it holds more than " + std::to_string(maxSize) + " bytes";
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
        // A short read means either the end of the file or an error, and ferror tells the two
        // apart.
        if (n < sizeof buffer) {
            if (std::ferror(file)) {
                why = std::string("it cannot be read (") + std::strerror(errno) + ")";
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

} // namespace zelkor
