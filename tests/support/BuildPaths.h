#pragma once
// Where a test program finds the build and the source tree: the folders of
// the game's content, the golden pictures, the programs it starts.
//
// CMake writes the values into one small source of each test program
// (zelkor_build_paths in tests/CMakeLists.txt), so that the test sources
// themselves hold no absolute path: a clone in another folder compiles them
// from the compiler cache, and only that one small source again. A program
// that uses a name CMake did not write for it fails to link.

namespace zelkor::build_paths {

extern const char SourceDir[];     // the source tree
extern const char DataDir[];       // data/ of the source tree
extern const char GoldenDir[];     // tests/golden/
extern const char GoldenOut[];     // where the screens' pictures are written on a mismatch
extern const char E2EOut[];        // where the end-to-end tests write their pictures
extern const char AudioData[];     // the generated MP3 and WAVE test files
extern const char FuzzCorpus[];    // tests/fuzz/corpus/
extern const char BuildDir[];      // the build folder
extern const char Game[];          // the game program
extern const char BoardProgram[];  // the board program
extern const char PackTool[];      // zelkor-pack
extern const char UciTool[];       // zelkor-uci
extern const char WindowsGame[];   // the Windows game under Wine
extern const char WineRun[];       // the script that starts a Windows program under Wine
extern const char WindowsZip[];    // the Windows build's zip (the portable form)
extern const char WindowsSetup[];  // the Windows build's installer

} // namespace zelkor::build_paths

#define ZELKOR_SOURCE_DIR ::zelkor::build_paths::SourceDir
#define ZELKOR_DATA_DIR ::zelkor::build_paths::DataDir
#define ZELKOR_GOLDEN_DIR ::zelkor::build_paths::GoldenDir
#define ZELKOR_GOLDEN_OUT ::zelkor::build_paths::GoldenOut
#define ZELKOR_E2E_OUT ::zelkor::build_paths::E2EOut
#define ZELKOR_AUDIO_DATA ::zelkor::build_paths::AudioData
#define ZELKOR_FUZZ_CORPUS ::zelkor::build_paths::FuzzCorpus
#define ZELKOR_BUILD_DIR ::zelkor::build_paths::BuildDir
#define ZELKOR_GAME ::zelkor::build_paths::Game
#define ZELKOR_BOARD_PROGRAM ::zelkor::build_paths::BoardProgram
#define ZELKOR_PACK_TOOL ::zelkor::build_paths::PackTool
#define ZELKOR_UCI_TOOL ::zelkor::build_paths::UciTool
#define ZELKOR_WINDOWS_GAME ::zelkor::build_paths::WindowsGame
#define ZELKOR_WINE_RUN ::zelkor::build_paths::WineRun
#define ZELKOR_WINDOWS_ZIP ::zelkor::build_paths::WindowsZip
#define ZELKOR_WINDOWS_SETUP ::zelkor::build_paths::WindowsSetup
