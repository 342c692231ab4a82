// The user's roaming application data folder on Windows.
#include "platform/UserFolders.h"

#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <system_error>

namespace zelkor {

namespace {

constexpr const wchar_t* kFolderName = L"Zelkor Chess";

std::optional<std::filesystem::path> RoamingAppData() {
    // %APPDATA% names the same folder in an ordinary session, and lets a
    // test or a portable setup point it elsewhere; only an absolute folder.
    if (const wchar_t* value = _wgetenv(L"APPDATA"); value && value[0] != L'\0') {
        const std::filesystem::path path(value);
        if (path.is_absolute()) return path;
    }
    wchar_t buffer[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return std::filesystem::path(buffer);
    return std::nullopt;
}

// A path as UTF-8 text: string() would throw on a name outside the code page.
std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

std::optional<TUserFolders> FindUserFolders(std::string& why) {
    const std::optional<std::filesystem::path> appData = RoamingAppData();
    if (!appData) {
        why = "the system names no application data folder for the user";
        return std::nullopt;
    }
    const std::filesystem::path folder = *appData / kFolderName;
    return TUserFolders{folder, folder};
}

bool MakeUserFolder(const std::filesystem::path& folder, std::string& why) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error && !std::filesystem::is_directory(folder)) {
        why = "the folder " + Utf8(folder) + " cannot be made (" + error.message() + ")";
        return false;
    }
    if (!std::filesystem::is_directory(folder, error)) {
        why = Utf8(folder) + " is not a folder";
        return false;
    }
    return true;
}

} // namespace zelkor
