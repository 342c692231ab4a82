#pragma once
// The scene form: the game's main window and everything it owns, its
// start-up (the launcher, the device, the content), the frame loop, the
// input handlers and its shut-down.

#include <SDL2/SDL.h>

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "assets/AssetDb.h"
#include "render/GfxFonts.h"
#include "render/GfxImages.h"
#include "render/GfxLoader.h"
#include "audio/Mp3Input.h"
#include "audio/StreamAudio.h"
#include "audio/WaveSounds.h"
#include "chess/openings/OpeningTable.h"
#include "chess/rules/ChessBoard.h"
#include "game/AudioCues.h"
#include "game/keeping/GameKeeper.h"
#include "game/logic/GameFlow.h"
#include "game/Graph.h"
#include "game/logic/Input.h"
#include "game/logic/Records.h"
#include "game/logic/ReviewFlow.h"
#include "game/logic/Windows.h"
#include "game/WindowsView.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/WindowTimer.h"
#include "render/Gfx2D.h"
#include "render/GfxDevices.h"
#include "render/GfxTimers.h"

namespace zelkor::game {

class TMainForm;

class TSceneForm {
public:
    // `events` brings the window system's input (null: none, as in tests).
    explicit TSceneForm(TSdlEventSource* events);
    ~TSceneForm();
    TSceneForm(const TSceneForm&) = delete;
    TSceneForm& operator=(const TSceneForm&) = delete;

    // The components, with the property values of the form.
    TChessBoard ChessBoard1;
    TWindowTimer Timer1;
    TGfxDevice Device;
    TGfxTimer Timer;
    TGfxCanvas SceneCanvas;
    TGfxImages Images;
    TAssetDb Archive;
    TGfxLoader Loader;
    TGfxFonts Fonts;
    TMP3In MP3In1;
    TStreamOut StreamOut1;
    TSoundDevice SoundDevice1;
    TWaveList WaveList1;

    // The scene's state and its parts.
    TSceneState State;
    TGameFlow Flow;
    TReviewFlow Review;
    TSceneWindows Windows;
    TSceneInput Input;
    TGraph Graph;
    TWindowsView WindowsView;
    TAudioCues Cues;

    // Shows the launcher and returns the full-screen choice; replaced by tests.
    std::function<bool()> ShowLauncher;
    // The launcher's " Run in fullscreen mode" box when it opens.
    bool LauncherTicked = true;

    // What the game keeps between runs; none unless KeepBetweenRuns is
    // called before FormCreate (tests keep nothing).
    std::unique_ptr<TGameKeeper> Keeper;
    // The options, the game in progress and the finished games are kept in
    // `folders` (none: nothing is kept, and the status bar says so).
    void KeepBetweenRuns(std::optional<TUserFolders> folders);

    // Reads the openings' names (OpeningTable.h) from `folder` on a thread
    // of their own: reading them whole takes tens of milliseconds. The game
    // names its openings from the first logic tick after they are in; until
    // then, and for good when they cannot be read (said once on standard
    // error), it plays without names. Tests that do not call it have none.
    void ReadOpeningNames(const std::string& folder);

    // Start-up, in the form's order: the board, the exception handler, the
    // defaults, the launcher, the device with the content, full screen,
    // the title music.
    void FormCreate();
    // Hides the system's mouse pointer (the scene draws its own).
    void FormShow();
    // Stops the music; what is kept is written for the last time.
    void FormDestroy();

    void DeviceInitialize(bool& success);
    void DeviceFinalize();
    void DeviceRender() {
        FitContentToDisplay();
        Graph.DeviceRender();
    }
    void TimerTimer();
    void TimerProcess() {
        if (openingsRead_.valid()) TakeOpeningNames();
        Flow.TimerProcess();
        Review.Tick();
        if (Keeper) Keeper->Tick();
    }
    void AppException(const std::string& message);

    // Input, in scene pixels.
    void FormMouseMove(int x, int y) { Input.FormMouseMove(x, y); }
    void FormMouseDown(int x, int y) { Input.FormMouseDown(x, y); }
    void FormKeyPress(char key) { Input.FormKeyPress(key); }

    // One window event: mouse and keys of the scene's window, its close box.
    bool HandleEvent(const SDL_Event& event);

    // 0 after a clean run; 1 after a fatal error.
    int ExitCode() const { return exitCode_; }

private:
    // Loads the content set of the detail the back buffer wants, when that
    // is another than the one in use (the window crossed the threshold);
    // the game's state is not touched. Without the double-detail set, or
    // when it cannot be read whole, the 1x set stays and the picture is
    // scaled as without the double-detail set.
    void FitContentToDisplay();
    bool LoadContent(int detail);
    // The double-detail set is missing or damaged: not tried again.
    void DropDoubleDetail();
    // The openings' names once they have been read.
    void TakeOpeningNames();
    // The detail of the content in use: 1, or 2 for the double-detail set
    // (2x/zelkor.def) while the picture is drawn at the display's own
    // resolution at kDetailThreshold times its size or more.
    std::optional<TUserFolders> keptFolders_;
    // The openings' names being read, with the reason when they cannot be.
    struct TOpeningsRead {
        std::shared_ptr<const TOpeningTable> Table;
        std::string Why;
    };
    std::future<TOpeningsRead> openingsRead_;
    int contentDetail_ = 1;
    bool detailUnavailable_ = false;
    TSdlEventSource* events_;
    int exitCode_ = 0;
    bool destroyed_ = false;
};

// The message of the failed start.
inline constexpr const char* kDeviceFailure = "Failed initializing video device!";

} // namespace zelkor::game
