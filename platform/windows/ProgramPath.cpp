/*
 * Finds the running program's folder as UTF-8 with forward slashes and a trailing slash, or "./"
 * when it cannot.
 */
#include "platform/ProgramPath.h"

#include <windows.h>

#include <filesystem>
#include <vector>

namespace zelkor {

std::string ProgramDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return "./";
        // A name that fills the buffer may be cut short, so the buffer doubles (260, 520, ...)
        // until the name fits.
        if (n < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    const std::u8string folder = std::filesystem::path(buffer.data()).parent_path().generic_u8string();
    std::string text(folder.begin(), folder.end());
    if (text.empty()) return "./";
    if (text.back() != '/') text += '/';
    return text;
}

} // namespace zelkor
