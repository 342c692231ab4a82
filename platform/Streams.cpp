/*
 * Implements TStream's fixed-width reads and writes on top of ReadExact and WriteAll. TFileStream
 * works over a C FILE, and TMemoryStream over a byte vector with a position that grows as it is
 * written. Every value is stored lowest byte first: 0x1234 becomes the bytes 34 12.
 */
#include "platform/Streams.h"

#include <algorithm>
#include <cstring>

#include "platform/RegularFile.h"

namespace zelkor {

bool TStream::ReadU16(uint16_t& v) {
    uint8_t b[2];
    if (!ReadExact(b, 2)) return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool TStream::ReadU32(uint32_t& v) {
    uint8_t b[4];
    if (!ReadExact(b, 4)) return false;
    v = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return true;
}

bool TStream::ReadI32(int32_t& v) {
    uint32_t u = 0;
    if (!ReadU32(u)) return false;
    // Since C++20 a value above INT32_MAX wraps to a negative one, so 0xFFFFFFFF gives -1.
    v = static_cast<int32_t>(u);
    return true;
}

bool TStream::ReadF64(double& v) {
    uint8_t b[8];
    if (!ReadExact(b, 8)) return false;
    uint64_t bits = 0;
    // The bytes are taken from the last back to the first, so b[0] ends up in the lowest eight
    // bits.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
    // memcpy moves the bit pattern into the double without an aliasing cast.
    std::memcpy(&v, &bits, 8);
    return true;
}

bool TStream::WriteU16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return WriteAll(b, 2);
}

bool TStream::WriteU32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    return WriteAll(b, 4);
}

bool TStream::WriteF64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
    return WriteAll(b, 8);
}

std::unique_ptr<TFileStream> TFileStream::OpenRead(const std::string& path, std::string* why) {
    std::string reason;
    std::FILE* f = OpenRegularFile(path, reason);
    if (!f) {
        if (why) *why = reason;
        return nullptr;
    }
    return std::unique_ptr<TFileStream>(new TFileStream(f));
}

std::unique_ptr<TFileStream> TFileStream::Create(const std::string& path) {
    // "w+b" creates or truncates the file and also allows reading back what was written.
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    if (!f) return nullptr;
    return std::unique_ptr<TFileStream>(new TFileStream(f));
}

TFileStream::~TFileStream() { Close(); }

bool TFileStream::Close() {
    // Closing a second time only reports whether an earlier write or close failed.
    if (!file_) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

size_t TFileStream::Read(void* buffer, size_t size) { return file_ ? std::fread(buffer, 1, size, file_) : 0; }

size_t TFileStream::Write(const void* buffer, size_t size) {
    const size_t n = file_ ? std::fwrite(buffer, 1, size, file_) : 0;
    // A short write sets failed_ for good, and Close reports it.
    if (n != size) failed_ = true;
    return n;
}

bool TFileStream::Seek(uint64_t position) {
    return file_ && std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
}

uint64_t TFileStream::Position() const {
    if (!file_) return 0;
    const long p = std::ftell(file_);
    // A failing ftell gives 0, the same as a stream with no file.
    return p < 0 ? 0 : static_cast<uint64_t>(p);
}

size_t TMemoryStream::Read(void* buffer, size_t size) {
    // position_ never passes data_.size(), because Seek refuses that, so the subtraction cannot
    // wrap.
    const size_t n = std::min(size, data_.size() - position_);
    if (n) std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t size) {
    // A write past the end grows the vector. After a Seek back, a write overwrites in the middle.
    if (position_ + size > data_.size()) data_.resize(position_ + size);
    if (size) std::memcpy(data_.data() + position_, buffer, size);
    position_ += size;
    return size;
}

bool TMemoryStream::Seek(uint64_t position) {
    // A seek exactly to the end is allowed, so a Write from there appends.
    if (position > data_.size()) return false;
    position_ = static_cast<size_t>(position);
    return true;
}

} // namespace zelkor
