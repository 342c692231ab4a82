/*
 * Serialises the added entries into one archive buffer and writes it to disk. Build writes a
 * 12-byte header, then each record in the order the entries were added, then the table of keys.
 * Each record's 44-byte header holds the type, the plain and stored sizes, the stamp, the MD5 of
 * the plain bytes, the secure flag and the IV. The zlib data follows it, encrypted with
 * Blowfish-CBC under the password when the entry is secure. The table gives each key with its
 * length and its record's offset. The header's third word, the table offset, is patched in last.
 */
#include "tools/content/pack/ArchiveWriter.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <cstring>

#include "assets/AssetDb.h"
#include "assets/Blowfish.h"
#include "platform/Streams.h"
#include "tools/content/pack/ReplaceFile.h"

namespace zelkor {

TArchiveWriter::IvSource TArchiveWriter::SeededIvs(std::string seed) {
    return [seed](const TArchiveEntry& entry) {
        // The NUL between seed and key keeps "ab" + "c" and "a" + "bc" from hashing alike. The
        // same seed and key always give the same IV.
        const std::string material = seed + '\0' + entry.Key;
        uint8_t digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(material.data(), material.size(), digest, &length, EVP_md5(), nullptr);
        std::array<uint8_t, 8> iv{};
        // The IV is the first 8 bytes of the MD5 digest.
        std::memcpy(iv.data(), digest, 8);
        return iv;
    };
}

bool TArchiveWriter::Build(std::vector<uint8_t>& out, std::string& error) const {
    TMemoryStream s;
    s.WriteU32(TAssetDb::Signature);
    s.WriteU32(static_cast<uint32_t>(entries_.size()));
    s.WriteU32(0);  // table offset, written at the end
    std::vector<uint32_t> offsets;
    for (const TArchiveEntry& e : entries_) {
        if (e.Bytes.empty()) {
            error = "record '" + e.Key + "' is empty; the reader refuses empty records";
            return false;
        }
        if (e.RecType < 0 || e.RecType > 0xFFFF) {
            error = "record '" + e.Key + "': the record type must lie in 0..65535";
            return false;
        }
        // compressBound is zlib's worst-case size. compress2 replaces storedSize with the real
        // size, and the resize trims the buffer to it.
        uLongf storedSize = compressBound(static_cast<uLong>(e.Bytes.size()));
        std::vector<uint8_t> stored(storedSize);
        if (compress2(stored.data(), &storedSize, e.Bytes.data(), static_cast<uLong>(e.Bytes.size()), level_) != Z_OK) {
            error = "record '" + e.Key + "': zlib cannot compress it";
            return false;
        }
        stored.resize(storedSize);

        // The IV stays zeroed for records that are not secure, and is written that way.
        std::array<uint8_t, 8> iv{};
        if (e.Secure) {
            if (password_.empty()) {
                error = "record '" + e.Key + "' is secure, but there is no password";
                return false;
            }
            if (ivSource_) {
                iv = ivSource_(e);
            } else if (RAND_bytes(iv.data(), 8) != 1) {
                error = "no random bytes for an initialisation vector";
                return false;
            }
            // A cipher is set up per record from the same password, so each record's CBC chain
            // starts from its own IV.
            TBlowfish cipher(reinterpret_cast<const uint8_t*>(password_.data()), password_.size(),
                             TBlowfishKeySchedule::Archive);
            cipher.EncryptCbc(stored.data(), stored.size(), iv.data());
        }

        uint8_t digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // The digest covers the plain bytes, before compression and encryption. Only its first 16
        // bytes are written.
        EVP_Digest(e.Bytes.data(), e.Bytes.size(), digest, &length, EVP_md5(), nullptr);

        // Offsets are stored as 32-bit values, so a record that would end past UINT32_MAX is
        // refused before its offset is taken.
        if (s.Position() + TAssetDb::RecordHeaderSize + stored.size() > UINT32_MAX) {
            error = "the archive would exceed 4 GiB";
            return false;
        }
        offsets.push_back(static_cast<uint32_t>(s.Position()));
        s.WriteU16(static_cast<uint16_t>(e.RecType));
        s.WriteU32(static_cast<uint32_t>(e.Bytes.size()));
        s.WriteU32(static_cast<uint32_t>(stored.size()));
        s.WriteF64(e.Stamp);
        s.WriteAll(digest, 16);
        s.WriteU16(e.Secure ? 1 : 0);
        s.WriteAll(iv.data(), 8);
        s.WriteAll(stored.data(), stored.size());
    }
    const auto tableOffset = static_cast<uint32_t>(s.Position());
    for (size_t i = 0; i < entries_.size(); ++i) {
        s.WriteU32(static_cast<uint32_t>(entries_[i].Key.size()));
        s.WriteAll(entries_[i].Key.data(), entries_[i].Key.size());
        s.WriteU32(offsets[i]);
    }
    // Offset 8 is the third header word, left as 0 above.
    s.Seek(8);
    s.WriteU32(tableOffset);
    // out is replaced only on success; every failure returns before touching it.
    out = std::move(s.Data());
    return true;
}

bool TArchiveWriter::WriteFile(const std::string& path, std::string& error) const {
    std::vector<uint8_t> bytes;
    return Build(bytes, error) && ReplaceFile(path, bytes.data(), bytes.size(), error);
}

} // namespace zelkor
