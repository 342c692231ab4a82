/*
 * Helpers that let the archive tests work on real archive files: a temporary folder with a fresh
 * name that is deleted along with its owner, a builder that turns a list of entries into archive
 * bytes through the packer's writer, and little-endian 32-bit get and put for damaging chosen
 * fields. Tests build bytes with BuildArchive, patch them with PutU32, then write them with
 * WriteBytes to a path from ScratchFolder::File.
 */
#pragma once
// Archives for the tests: written with the packer's writer into a scratch
// folder that goes away with the fixture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/content/pack/ArchiveWriter.h"

namespace zelkor::testing_support {

class ScratchFolder {
public:
    ScratchFolder() {
        // A name no other test (or run) holds: created, or tried again.
        std::random_device random;
        // create_directory returns false without an error when the name is already taken, so the
        // loop draws another number; only a real failure throws.
        for (;;) {
            const auto candidate = std::filesystem::temp_directory_path() / ("zelkor-test-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                path_ = candidate.generic_string();
                return;
            }
            if (ec) throw std::filesystem::filesystem_error("cannot make a scratch folder", candidate, ec);
        }
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline TArchiveEntry Entry(const std::string& key, const std::string& text, bool secure = false, int type = 1) {
    TArchiveEntry e;
    e.Key = key;
    e.Bytes = Bytes(text);
    e.Secure = secure;
    e.RecType = type;
    return e;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> BuildArchive(const std::vector<TArchiveEntry>& entries, const std::string& password = "qzmb") {
    TArchiveWriter w;
    w.SetPassword(password);
    w.SetIvSource(TArchiveWriter::SeededIvs("test"));
    for (const auto& e : entries) w.Add(e);
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; on failure the caller still gets whatever Build left in bytes.
    EXPECT_TRUE(w.Build(bytes, error)) << error;
    return bytes;
}

// Little-endian patching of archive bytes.
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Lowest byte first: 0x11223344 put at offset 4 sets bytes 4 to 7 to 44 33 22 11; at() throws
    // rather than write past the end.
    for (int i = 0; i < 4; ++i) b.at(at + size_t(i)) = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    // Walks from the highest byte down, so the byte at `at + 3` ends up most significant.
    for (int i = 3; i >= 0; --i) v = (v << 8) | b.at(at + size_t(i));
    return v;
}

} // namespace zelkor::testing_support
