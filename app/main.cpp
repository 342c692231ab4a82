// Zelkor Chess: the program entry. Creates the scene (which shows the
// launcher, starts the device and loads the content), then runs the
// message loop until the game ends.

// The program enters at main on every system, Windows included.
#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/Scene.h"
#include "platform/Application.h"
#include "platform/sdl/MessageBox.h"
#include "platform/ProgramPath.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/Termination.h"
#include "platform/UserFolders.h"
#include "platform/sdl/VideoSession.h"

namespace {

// The game reads its content from the folder it starts in. Started from a
// desktop menu or another folder that has none, it starts in the folder
// where the build or the installation put the content instead: its own, or
// (installed) the content folder at ZELKOR_INSTALLED_CONTENT from its own.
void EnterContentFolder() {
    std::error_code ec;
    if (std::filesystem::exists("zelkor.def", ec)) return;
    const std::string own = zelkor::ProgramDirectory();
    const std::filesystem::path folder(std::u8string(own.begin(), own.end()));
    std::vector<std::filesystem::path> candidates = {folder};
#ifdef ZELKOR_INSTALLED_CONTENT
    candidates.push_back((folder / ZELKOR_INSTALLED_CONTENT).lexically_normal());
#endif
    for (const std::filesystem::path& candidate : candidates) {
        if (!std::filesystem::exists(candidate / "zelkor.def", ec)) continue;
        std::filesystem::current_path(candidate, ec);
        if (ec) std::fprintf(stderr, "Zelkor Chess: cannot enter %s\n", candidate.string().c_str());
        return;
    }
}

} // namespace

int main(int, char**) {
    using namespace zelkor;
    // An interrupt or a termination request quits the game as its close box
    // does; one that the game cannot follow in time (a message box is up,
    // or it is stuck) ends it all the same.
    SDL_SetMainReady();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallTerminationGuard([] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    // The launcher closing must not end the program: only the scene's own
    // window (or an interrupt) does.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    EnterContentFolder();
    TApplication& app = TApplication::Instance();
    TSdlEventSource events;
    if (!events.Ok()) {
        ShowMessageBox(TMessageKind::Error, "Error", game::kDeviceFailure);
        return 1;
    }
    // One connection to the display for the whole run: the launcher's
    // window and the game's follow each other, and a display server that
    // starts afresh when its last client leaves would otherwise be
    // restarting just when the game's window is to open.
    TVideoSession video;
    int code = 0;
    {
        game::TSceneForm scene(&events);
        std::string why;
        std::optional<TUserFolders> folders = FindUserFolders(why);
        if (!folders) std::fprintf(stderr, "Zelkor Chess: %s\n", why.c_str());
        scene.KeepBetweenRuns(std::move(folders));
        // The openings' names lie beside the content, in openings/.
        scene.ReadOpeningNames("openings");
        scene.FormCreate();
        if (!app.Terminated()) {
            scene.FormShow();
            app.Run();
        }
        code = scene.ExitCode();
    }
    return code;
}
