#pragma once
// The user's own folders, where the game keeps what lasts between runs, by
// each system's convention: on Linux the XDG base directories
// ($XDG_CONFIG_HOME/zelkor-chess for the options, $XDG_DATA_HOME/
// zelkor-chess for games; ~/.config and ~/.local/share when a variable is
// unset, empty or not an absolute path, as the XDG rules say), on Windows
// the folder "Zelkor Chess" under the user's roaming application data
// (%APPDATA% when it names an absolute folder, else the system's own) for
// both. Nothing is kept beside the program or in the folder it starts in.

#include <filesystem>
#include <optional>
#include <string>

namespace zelkor {

struct TUserFolders {
    std::filesystem::path Config;  // the options
    std::filesystem::path Data;    // the game in progress and the finished games
};

// The folders, not created; none, with the reason in `why`, when the system
// names no home for the user.
std::optional<TUserFolders> FindUserFolders(std::string& why);

// Makes the folder and any missing parents (new ones readable by the user
// alone where the system has such a thing); true when it is there and is a
// folder, else false with the reason.
bool MakeUserFolder(const std::filesystem::path& folder, std::string& why);

} // namespace zelkor
