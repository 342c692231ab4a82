/*
 * Reads a kept file only when it is whole UTF-8 text without a NUL byte, telling a missing file
 * apart from one that cannot be used. It also moves an unusable file to a fresh dated name beside
 * it. ReadKeptText runs IsKeptText on the raw bytes. SetAside takes its target from SetAsideName,
 * whose date TodayForFileName gives. PathText turns paths into the text that messages and
 * ReadRegularFile take.
 */
#include "game/keeping/KeptText.h"

#include <algorithm>
#include <vector>

#include "game/logic/GameText.h"
#include "platform/RegularFile.h"

namespace zelkor::game {

// The UTF-8 bytes are copied one for one into a std::string, with no change of encoding.
std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool IsKeptText(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        uint32_t code = 0;
        // Lead bytes 0xC0, 0xC1 and those above 0xF4 fall to the final else: the first two could
        // only begin overlong two-byte forms, the rest only code points beyond U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) follow = 1, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) follow = 2, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3, code = c & 0x07;
        else return false;
        // Example: a two-byte lead as the very last byte leaves size - i = 1, not more than follow
        // 1, so the text is cut short.
        if (bytes.size() - i <= size_t(follow)) return false;  // cut short
        for (int k = 1; k <= follow; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        if ((follow == 2 && code < 0x800) || (follow == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += size_t(follow) + 1;
    }
    return true;
}

KeptText ReadKeptText(const std::filesystem::path& path, std::string& text, std::string& why, uint64_t maxBytes) {
    text.clear();
    std::error_code ec;
    // symlink_status looks at the name itself, so a link whose target is gone is not Missing and
    // goes on to the read.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return KeptText::Missing;
    std::vector<uint8_t> bytes;
    if (!ReadRegularFile(PathText(path), bytes, why, maxBytes)) return KeptText::Unreadable;
    std::string read(bytes.begin(), bytes.end());
    if (!IsKeptText(read)) {
        why = "it is not text (a NUL byte or bytes that are not UTF-8)";
        return KeptText::Unreadable;
    }
    text = std::move(read);
    return KeptText::Read;
}

std::filesystem::path SetAsideName(const std::filesystem::path& path, std::string_view date) {
    const std::string base = PathText(path.filename()) + ".bad-" + std::string(date);
    std::error_code ec;
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        const std::filesystem::path candidate = path.parent_path() / std::filesystem::path(std::u8string(name.begin(), name.end()));
        // Only not_found ends the search, so a name that cannot be examined counts as taken; with
        // date D the tries run options.ini.bad-D, then options.ini.bad-D-2.
        if (std::filesystem::symlink_status(candidate, ec).type() == std::filesystem::file_type::not_found) return candidate;
    }
}

std::filesystem::path SetAside(const std::filesystem::path& path, std::string_view date, std::string& why) {
    const std::filesystem::path target = SetAsideName(path, date);
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) {
        why = "cannot move " + PathText(path) + " aside (" + ec.message() + ")";
        return {};
    }
    return target;
}

std::string TodayForFileName() {
    // PGN's "YYYY.MM.DD" with dashes, as file names are dated.
    std::string date = TodayForPgn();
    std::replace(date.begin(), date.end(), '.', '-');
    return date;
}

} // namespace zelkor::game
