// The XDG base directories of the user running the program.
#include "platform/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zelkor {

namespace {

constexpr const char* kFolderName = "zelkor-chess";

// An environment variable that names an absolute path; XDG says to ignore
// any other value.
std::optional<std::filesystem::path> AbsoluteFrom(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> HomeFolder() {
    if (auto home = AbsoluteFrom("HOME")) return home;
    // No usable HOME (a service, a stripped environment): the account's own.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return std::filesystem::path(entry->pw_dir);
    return std::nullopt;
}

} // namespace

std::optional<TUserFolders> FindUserFolders(std::string& why) {
    const std::optional<std::filesystem::path> config = AbsoluteFrom("XDG_CONFIG_HOME");
    const std::optional<std::filesystem::path> data = AbsoluteFrom("XDG_DATA_HOME");
    std::optional<std::filesystem::path> home;
    if (!config || !data) {
        home = HomeFolder();
        if (!home) {
            why = "neither HOME nor the user's account names a home folder";
            return std::nullopt;
        }
    }
    return TUserFolders{(config ? *config : *home / ".config") / kFolderName,
                        (data ? *data : *home / ".local" / "share") / kFolderName};
}

bool MakeUserFolder(const std::filesystem::path& folder, std::string& why) {
    // Parents first, each made private (XDG asks 0700 of the folders it
    // creates); one already there is left as it is.
    std::filesystem::path built;
    for (const std::filesystem::path& part : folder) {
        built /= part;
        if (mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "the folder " + built.string() + " cannot be made (" + std::strerror(errno) + ")";
            return false;
        }
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
        why = "the folder " + folder.string() + " cannot be examined (" + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = folder.string() + " is not a folder";
        return false;
    }
    return true;
}

} // namespace zelkor
