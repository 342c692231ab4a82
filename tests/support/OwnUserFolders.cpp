// Every test process gets user folders of its own, made before its first
// test and removed after its last, so that no test (nor a game program a
// test starts, which inherits them) continues another's game or reads its
// options: XDG_CONFIG_HOME and XDG_DATA_HOME, and APPDATA in a Windows test.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

void SetVariable(const char* name, const fs::path& value) {
#ifdef _WIN32
    _putenv_s(name, value.string().c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

struct TOwnUserFolders {
    fs::path Root;
    TOwnUserFolders() {
#ifdef _WIN32
        const int pid = _getpid();
#else
        const int pid = int(getpid());
#endif
        std::error_code ec;
        Root = fs::temp_directory_path(ec) / ("zelkor-test-user-" + std::to_string(pid) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(Root / "config", ec);
        fs::create_directories(Root / "data", ec);
        SetVariable("XDG_CONFIG_HOME", Root / "config");
        SetVariable("XDG_DATA_HOME", Root / "data");
#ifdef _WIN32
        // Wine sets its own APPDATA for the programs a Linux test starts
        // under it: those tests clear the game's folder there themselves.
        fs::create_directories(Root / "appdata", ec);
        SetVariable("APPDATA", Root / "appdata");
#endif
    }
    ~TOwnUserFolders() {
        std::error_code ec;
        fs::remove_all(Root, ec);
    }
};

const TOwnUserFolders ownFolders;

} // namespace
