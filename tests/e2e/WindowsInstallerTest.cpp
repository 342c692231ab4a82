// The Windows installer that tools/packaging/build-windows.sh makes with NSIS, run
// silently under Wine in the Wine prefix the other Windows tests use: the
// files it puts into the user's programs folder (those of the zip, and the
// uninstaller), its Start-menu shortcut and its entry in the Apps list, the
// installed game started as the shortcut starts it and showing its title,
// the desktop shortcut asked for on the command line, an installation over
// an earlier one, and the uninstaller taking away all of it and nothing
// else. Whatever a failing case leaves behind is removed after it, so that
// the shared prefix stays clean for the other tests.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/PlayFixture.h"
#include "tests/support/BuildPaths.h"
#include "tools/testing/xdrive/MachineLoad.h"

using namespace zelkor;
using namespace zelkor::testing_support;
using namespace std::chrono_literals;

namespace {

const std::string kUninstallParent = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kUninstallKey = kUninstallParent + "\\ZelkorChess";
// The key as `reg query` names it among the keys under its parent.
const std::string kUninstallKeyListed = "HKEY_CURRENT_USER" + kUninstallKey.substr(4);
constexpr char kPublisher[] = "the Zelkor Chess developers";
constexpr char kCopyright[] = "Copyright (c) 2026 the Zelkor Chess developers";
constexpr char kShortcut[] = "Zelkor Chess.lnk";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The lines of a program's output, without the carriage returns of Windows'.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Windows' paths name the same file whatever the case of their letters.
std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The files under a folder, by their paths relative to it ('/' between folders).
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files.insert(fs::relative(it->path(), root).generic_string());
    return files;
}

// A text with Windows' line ends, as the build writes the read-me and the
// licences: a carriage return before each line end, and after a last line
// without one.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    if (!out.empty() && out.back() != '\n') out += '\r';
    return out;
}

// A string of a program's version resource: the UTF-16 text that follows
// the UTF-16 name of the key (after the zeros that align it); empty when
// the program has no such key.
std::string VersionString(const std::string& program, const std::string& key) {
    std::string wide;
    for (char c : key + '\0') wide += {c, '\0'};
    for (size_t at = program.find(wide); at != std::string::npos; at = program.find(wide, at + 1)) {
        size_t i = at + wide.size();
        while (i + 1 < program.size() && program[i] == '\0' && program[i + 1] == '\0') i += 2;
        std::string value;
        for (; i + 1 < program.size() && (program[i] != '\0' || program[i + 1] != '\0'); i += 2)
            value += program[i + 1] == '\0' ? program[i] : '?';
        if (!value.empty()) return value;
    }
    return {};
}

// A shortcut (.lnk) as the shell link format lays it out: the program it
// starts (the local path of its link information), the folder it starts it
// in, its arguments and its icon. Read is false for a file that is not one.
struct TShortcut {
    bool Read = false;
    std::string Target, WorkingDir, Arguments, Icon;
};
TShortcut ReadShortcut(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    TShortcut link;
    auto u16 = [&](size_t at) {
        return at + 2 <= bytes.size() ? uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 : 0u;
    };
    auto u32 = [&](size_t at) { return at + 4 <= bytes.size() ? u16(at) | u16(at + 2) << 16 : 0u; };
    auto narrow = [&](size_t at) {
        std::string text;
        for (; at < bytes.size() && bytes[at] != '\0'; ++at) text += bytes[at];
        return text;
    };
    if (bytes.size() < 0x4C || u32(0) != 0x4C) return link;
    const uint32_t flags = u32(0x14);
    size_t at = 0x4C;
    if (flags & 0x1) at += 2 + u16(at);  // the target's item list
    if (flags & 0x2) {                   // the link information
        const size_t info = at;
        if (u32(info + 8) & 0x1) link.Target = narrow(info + u32(info + 16)) + narrow(info + u32(info + 24));
        at += u32(info);
    }
    // The strings that follow, each counted, in UTF-16 when the flags say so.
    auto counted = [&] {
        const size_t count = u16(at), width = (flags & 0x80) ? 2 : 1;
        std::string text;
        for (size_t i = 0; i < count && at + 2 + (i + 1) * width <= bytes.size(); ++i) {
            const size_t c = at + 2 + i * width;
            text += width == 2 && bytes[c + 1] != '\0' ? '?' : bytes[c];
        }
        at += 2 + count * width;
        // Counted with its closing zero or without.
        return text.substr(0, text.find('\0'));
    };
    if (flags & 0x4) counted();  // the description
    if (flags & 0x8) counted();  // the relative path
    if (flags & 0x10) link.WorkingDir = counted();
    if (flags & 0x20) link.Arguments = counted();
    if (flags & 0x40) link.Icon = counted();
    link.Read = at <= bytes.size();
    return link;
}

// The picture of the game's icon file (it holds one, a PNG), as a program
// with that icon carries it among its resources.
std::string IconPicture() {
    const std::string icon = ReadFile(fs::path(ZELKOR_DATA_DIR) / "zelkor-chess.ico");
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 4; i-- > 0;) v = v << 8 | uint8_t(at + i < icon.size() ? icon[at + i] : 0);
        return v;
    };
    const size_t offset = u32(18), size = u32(14);
    return icon.size() >= 22 && offset + size <= icon.size() ? icon.substr(offset, size) : std::string();
}

// A value's type and data as `reg query` lists them.
struct TRegValue {
    std::string Type, Data;
};

class WindowsInstallerTest : public PlayTest {
protected:
    struct TRun {
        int Status = -1;
        std::string Output, Errors;
    };

    void SetUp() override {
        PlayTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(fs::exists(ZELKOR_WINDOWS_SETUP)) << ZELKOR_WINDOWS_SETUP << " is missing (tools/packaging/build-windows.sh makes it)";
        // The Wine server of a test before, on that test's display, ends first.
        WaitForWineServer();
        FindUserFolders();
        if (HasFatalFailure()) return;
        ready_ = true;
        // What a run that could not clean up may have left.
        RemoveInstallation();
    }
    void TearDown() override {
        if (ready_) RemoveInstallation();
        PlayTest::TearDown();
    }

    // A shell command in the test's folder, with its standard output;
    // status -1 when it still runs after `limit` (longer on a busy
    // machine), when it is killed with whatever it started. Programs it
    // leaves running when it ends are left to run (an uninstaller that
    // goes on in a copy of itself).
    TRun Shell(const std::string& command, std::chrono::milliseconds limit = 120s) {
        const fs::path out = folder / ("output-" + std::to_string(++runs_));
        const fs::path err = folder / ("errors-" + std::to_string(runs_));
        TRun run;
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (o < 0 || e < 0 || chdir(folder.c_str()) != 0) _exit(126);
            dup2(o, STDOUT_FILENO);
            dup2(e, STDERR_FILENO);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return run;
        TLoadDeadline deadline(limit);
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && !deadline.Passed()) std::this_thread::sleep_for(20ms);
        if (done == pid) {
            run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "still running after " << limit.count() << " ms: " << command;
        }
        run.Output = ReadFile(out);
        run.Errors = ReadFile(err);
        fs::remove(out);
        fs::remove(err);
        return run;
    }
    // A program under Wine (tools/packaging/windows/wine-run.sh with `args`).
    TRun Wine(const std::vector<std::string>& args, std::chrono::milliseconds limit = 120s) {
        std::string command = "exec " + Quote(ZELKOR_WINE_RUN);
        for (const std::string& arg : args) command += " " + Quote(arg);
        return Shell(command, limit);
    }
    // Waits until every program of the Wine prefix has ended, and its
    // server with them.
    void WaitForWineServer() { EXPECT_EQ(Wine({"--wait-server"}, 180s).Status, 0); }

    // A Windows path as a path of this machine, and the other way round.
    fs::path UnixPath(const std::string& windows) {
        const TRun run = Wine({"winepath", "-u", windows});
        const auto lines = Lines(run.Output);
        EXPECT_TRUE(run.Status == 0 && !lines.empty()) << "winepath -u " << windows << ": " << run.Errors;
        return lines.empty() ? fs::path() : fs::path(lines.front());
    }
    std::string WindowsPath(const fs::path& unix) {
        const TRun run = Wine({"winepath", "-w", unix.string()});
        const auto lines = Lines(run.Output);
        EXPECT_TRUE(run.Status == 0 && !lines.empty()) << "winepath -w " << unix << ": " << run.Errors;
        return lines.empty() ? std::string() : lines.front();
    }

    // The Wine user's folders: where the installer puts the game by
    // default, its Start menu's programs, its desktop and its temporary
    // files, as Windows names them and as this machine does.
    void FindUserFolders() {
        const TRun echo = Wine({"cmd", "/c", "echo %LOCALAPPDATA%& echo %APPDATA%& echo %USERPROFILE%& echo %TEMP%"});
        const auto lines = Lines(echo.Output);
        ASSERT_EQ(lines.size(), 4u) << echo.Output << echo.Errors;
        for (const std::string& line : lines) ASSERT_EQ(line.rfind("C:\\", 0), 0u) << echo.Output;
        installDir_ = lines[0] + "\\Programs\\Zelkor Chess";
        unixInstallDir_ = UnixPath(lines[0]) / "Programs" / "Zelkor Chess";
        unixStartMenu_ = UnixPath(lines[1]) / "Microsoft" / "Windows" / "Start Menu" / "Programs";
        unixKept_ = UnixPath(lines[1]) / "Zelkor Chess";
        unixDesktop_ = UnixPath(lines[2]) / "Desktop";
        unixTemp_ = UnixPath(lines[3]);
        ASSERT_TRUE(fs::is_directory(unixStartMenu_)) << unixStartMenu_;
    }

    // Our entry in the Apps list, as `reg query` lists its values; empty
    // when the key cannot be read.
    std::map<std::string, TRegValue> UninstallEntry() {
        const TRun run = Wine({"reg", "query", kUninstallKey});
        std::map<std::string, TRegValue> values;
        if (run.Status != 0) return values;
        static const std::regex value(R"(^\s+(\S+)\s+(REG_[A-Z_]+)(?:\s+(.*))?$)");
        std::smatch m;
        for (const std::string& line : Lines(run.Output))
            if (std::regex_match(line, m, value)) values[m[1].str()] = {m[2].str(), m[3].str()};
        return values;
    }
    // Whether the Apps list holds our key: the keys under Uninstall read,
    // ours among them or not.
    bool Registered() {
        const TRun run = Wine({"reg", "query", kUninstallParent});
        EXPECT_EQ(run.Status, 0) << "reg query " << kUninstallParent << ": " << run.Errors;
        for (const std::string& line : Lines(run.Output))
            if (Lower(line) == Lower(kUninstallKeyListed)) return true;
        return false;
    }

    // The setup run silently, with `args` after /S.
    void InstallSilently(const std::vector<std::string>& args = {}) {
        std::vector<std::string> command = {ZELKOR_WINDOWS_SETUP, "/S"};
        command.insert(command.end(), args.begin(), args.end());
        const TRun run = Wine(command, 300s);
        ASSERT_EQ(run.Status, 0) << run.Errors;
    }

    // The uninstaller run as the Apps list runs it quietly: its
    // QuietUninstallString. It copies itself into the temporary folder,
    // starts the copy and returns; the copy's end is the end of the Wine
    // server's last program.
    void UninstallQuietly() {
        auto entry = UninstallEntry();
        const std::string quiet = entry["QuietUninstallString"].Data;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(quiet, m, std::regex(R"re(^"([^"]+)"\s+(.*)$)re"))) << quiet;
        const TRun run = Wine({m[1].str(), m[2].str()}, 300s);
        EXPECT_EQ(run.Status, 0) << run.Errors;
        WaitForWineServer();
    }

    // Everything of ours the prefix may hold: the registered installation
    // removed by its own uninstaller (kept in its folder, so that it is
    // waited for), then whatever remains of the installation's files, the
    // shortcuts, the entry and the uninstallers' empty temporary folders.
    void RemoveInstallation() {
        auto entry = UninstallEntry();
        if (!entry.empty()) {
            const std::string location = entry["InstallLocation"].Data;
            const fs::path unix = location.empty() ? fs::path() : UnixPath(location);
            if (!unix.empty() && fs::exists(unix / "uninstall.exe")) {
                Wine({location + "\\uninstall.exe", "/S", "_?=" + location}, 300s);
                std::error_code ec;
                fs::remove(unix / "uninstall.exe", ec);
                fs::remove(unix, ec);  // only when empty
            }
            if (!UninstallEntry().empty()) Wine({"reg", "delete", kUninstallKey, "/f"});
        }
        std::error_code ec;
        fs::remove(unixStartMenu_ / kShortcut, ec);
        fs::remove(unixDesktop_ / kShortcut, ec);
        // The default folder is the prefix's own, which holds nothing else.
        fs::remove_all(unixInstallDir_, ec);
        // What the game kept between runs.
        fs::remove_all(unixKept_, ec);
        WaitForWineServer();
        // The folders the uninstallers' copies ran from (NSIS's ~nsuN.tmp),
        // which they leave empty.
        std::vector<fs::path> temps;
        for (const auto& item : fs::directory_iterator(unixTemp_, ec))
            if (item.path().filename().string().rfind("~nsu", 0) == 0 && item.path().extension() == ".tmp")
                temps.push_back(item.path());
        for (const fs::path& temp : temps) fs::remove(temp, ec);  // only when empty
    }

    // The files of the zip's folder zelkor-chess, as the zip lists them.
    std::set<std::string> ZipFiles() {
        const TRun list = Shell(std::string(ZELKOR_CMAKE) + " -E tar tf " + Quote(ZELKOR_WINDOWS_ZIP));
        EXPECT_EQ(list.Status, 0) << list.Errors;
        std::set<std::string> files;
        for (const std::string& line : Lines(list.Output)) {
            EXPECT_EQ(line.rfind("zelkor-chess/", 0), 0u) << "outside the folder zelkor-chess: " << line;
            if (line.rfind("zelkor-chess/", 0) == 0 && line.back() != '/') files.insert(line.substr(13));
        }
        return files;
    }

    // The installed folder holds the zip's files, byte for byte as the
    // build made them, the uninstaller and `others`; the licences with
    // Windows' line ends.
    void ExpectInstalledFiles(const fs::path& dir, const std::set<std::string>& others = {}) {
        const std::set<std::string> zip = ZipFiles();
        for (const char* name : {"zelkor-chess.exe", "zelkor-uci.exe", "zelkor-review.exe", "zelkor.dat", "zelkor.def", "2x/zelkor.dat",
                                 "2x/zelkor.def", "title_theme.mp3", "main_theme.mp3", "openings/a.tsv", "openings/b.tsv",
                                 "openings/c.tsv", "openings/d.tsv", "openings/e.tsv", "openings/SOURCE.md",
                                 "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"})
            EXPECT_TRUE(zip.count(name)) << "the zip lacks " << name;
        std::set<std::string> want = zip;
        want.insert("uninstall.exe");
        want.insert(others.begin(), others.end());
        EXPECT_EQ(FilesUnder(dir), want);
        const fs::path built = fs::path(ZELKOR_WINDOWS_GAME).parent_path();
        for (const std::string& name : zip)
            EXPECT_TRUE(ReadFile(dir / name) == ReadFile(built / name)) << name << " differs from the build's";
        const fs::path source = fs::path(ZELKOR_DATA_DIR).parent_path();
        EXPECT_EQ(ReadFile(dir / "LICENSE.txt"), WithCrLf(ReadFile(source / "LICENSE")));
        EXPECT_EQ(ReadFile(dir / "THIRD-PARTY-NOTICES.txt"), WithCrLf(ReadFile(source / "THIRD-PARTY-NOTICES.txt")));
        // Every library the game comes with has its notice: the notices
        // name each DLL the build found the programs to need.
        const std::string notices = ReadFile(dir / "THIRD-PARTY-NOTICES.txt");
        for (const std::string& name : zip) {
            if (fs::path(name).extension() == ".dll") {
                EXPECT_NE(notices.find(name), std::string::npos) << name << " has no notice in THIRD-PARTY-NOTICES.txt";
            }
        }
        const std::string readme = ReadFile(dir / "README.txt");
        EXPECT_NE(readme.find("Version " ZELKOR_VERSION "\r\n"), std::string::npos) << "the read-me gives no version";
        EXPECT_EQ(readme.find("@VERSION@"), std::string::npos);
    }

    // A shortcut that starts the game installed in `dir` (a Windows path)
    // in that folder, with its icon.
    void ExpectShortcutToTheGame(const fs::path& file, const std::string& dir) {
        ASSERT_TRUE(fs::exists(file)) << file << " is missing";
        const TShortcut link = ReadShortcut(file);
        ASSERT_TRUE(link.Read) << file << " is not a shortcut";
        EXPECT_EQ(Lower(link.Target), Lower(dir + "\\zelkor-chess.exe"));
        EXPECT_EQ(Lower(link.WorkingDir), Lower(dir));
        EXPECT_EQ(link.Arguments, "");
        EXPECT_EQ(Lower(link.Icon), Lower(dir + "\\zelkor-chess.exe"));
    }

    // The entry of the Apps list for the game installed in `dir` (a
    // Windows path), its size that of the files of `unixDir` but `others`.
    void ExpectUninstallEntry(const std::string& dir, const fs::path& unixDir, const std::set<std::string>& others = {}) {
        auto entry = UninstallEntry();
        ASSERT_FALSE(entry.empty()) << "no key " << kUninstallKey;
        auto expect = [&](const std::string& name, const std::string& type, const std::string& data) {
            EXPECT_EQ(entry[name].Type, type) << name;
            EXPECT_EQ(entry[name].Data, data) << name;
        };
        expect("DisplayName", "REG_SZ", "Zelkor Chess");
        expect("DisplayVersion", "REG_SZ", ZELKOR_VERSION);
        expect("Publisher", "REG_SZ", kPublisher);
        expect("DisplayIcon", "REG_SZ", dir + "\\zelkor-chess.exe,0");
        expect("InstallLocation", "REG_SZ", dir);
        expect("UninstallString", "REG_SZ", "\"" + dir + "\\uninstall.exe\"");
        expect("QuietUninstallString", "REG_SZ", "\"" + dir + "\\uninstall.exe\" /S");
        expect("NoModify", "REG_DWORD", "0x1");
        expect("NoRepair", "REG_DWORD", "0x1");
        // In KB, within a KB a file for the rounding.
        uintmax_t bytes = 0;
        size_t files = 0;
        for (const std::string& name : FilesUnder(unixDir))
            if (!others.count(name)) {
                bytes += fs::file_size(unixDir / name);
                ++files;
            }
        EXPECT_EQ(entry["EstimatedSize"].Type, "REG_DWORD");
        const std::string size = entry["EstimatedSize"].Data;
        const long long kb = size.empty() ? 0 : std::strtoll(size.c_str(), nullptr, 16);
        EXPECT_LE(std::llabs(kb - (long long)(bytes / 1024)), (long long)files + 1)
            << "EstimatedSize " << entry["EstimatedSize"].Data << " for " << bytes << " bytes";
    }

    // Nothing of ours is left: no files in `unixDir` but `others`, no
    // shortcut, no entry.
    void ExpectUninstalled(const fs::path& unixDir, const std::set<std::string>& others = {}) {
        if (others.empty())
            EXPECT_FALSE(fs::exists(unixDir)) << "left behind: " << ::testing::PrintToString(FilesUnder(unixDir));
        else
            EXPECT_EQ(FilesUnder(unixDir), others);
        EXPECT_FALSE(fs::exists(unixStartMenu_ / kShortcut));
        EXPECT_FALSE(fs::exists(unixDesktop_ / kShortcut));
        EXPECT_FALSE(Registered()) << "the key " << kUninstallKey << " is left";
    }

    std::string installDir_;
    fs::path unixInstallDir_, unixStartMenu_, unixDesktop_, unixTemp_, unixKept_;
    bool ready_ = false;
    int runs_ = 0;
};

// The setup names itself, its version and its makers, and carries the
// game's icon; the programs it installs name theirs.
TEST(WindowsSetupTest, TheSetupAndTheProgramsNameTheirVersionAndMakersAndTheSetupHasTheGamesIcon) {
    ASSERT_TRUE(fs::exists(ZELKOR_WINDOWS_SETUP)) << ZELKOR_WINDOWS_SETUP << " is missing (tools/packaging/build-windows.sh makes it)";
    const std::string setup = ReadFile(ZELKOR_WINDOWS_SETUP);
    EXPECT_EQ(VersionString(setup, "ProductName"), "Zelkor Chess");
    EXPECT_EQ(VersionString(setup, "CompanyName"), kPublisher);
    EXPECT_EQ(VersionString(setup, "LegalCopyright"), kCopyright);
    EXPECT_EQ(VersionString(setup, "FileVersion"), ZELKOR_VERSION);
    EXPECT_EQ(VersionString(setup, "ProductVersion"), ZELKOR_VERSION);
    EXPECT_NE(VersionString(setup, "FileDescription").find("Zelkor Chess"), std::string::npos);

    const std::string picture = IconPicture();
    ASSERT_FALSE(picture.empty());
    EXPECT_NE(setup.find(picture), std::string::npos) << "the setup does not carry the game's icon";

    const fs::path built = fs::path(ZELKOR_WINDOWS_GAME).parent_path();
    for (const char* name : {"zelkor-chess.exe", "zelkor-uci.exe", "zelkor-review.exe"}) {
        SCOPED_TRACE(name);
        const std::string program = ReadFile(built / name);
        EXPECT_EQ(VersionString(program, "ProductName"), "Zelkor Chess");
        EXPECT_EQ(VersionString(program, "CompanyName"), kPublisher);
        EXPECT_EQ(VersionString(program, "LegalCopyright"), kCopyright);
        EXPECT_EQ(VersionString(program, "ProductVersion"), ZELKOR_VERSION);
        EXPECT_EQ(VersionString(program, "OriginalFilename"), name);
    }
}

TEST_F(WindowsInstallerTest, SilentInstallPutsTheGameInTheProgramsFolderWithItsShortcutAndEntryItStartsAndUninstallsWithoutTrace) {
    InstallSilently();

    // The zip's files and the uninstaller in the user's programs folder,
    // the Start-menu shortcut, no desktop shortcut (its box is unticked at
    // first), and the entry of the Apps list.
    ASSERT_TRUE(fs::is_directory(unixInstallDir_)) << unixInstallDir_ << " is missing";
    ExpectInstalledFiles(unixInstallDir_);
    const std::string picture = IconPicture();
    EXPECT_TRUE(!picture.empty() && ReadFile(unixInstallDir_ / "uninstall.exe").find(picture) != std::string::npos)
        << "the uninstaller does not carry the game's icon";
    ExpectShortcutToTheGame(unixStartMenu_ / kShortcut, installDir_);
    EXPECT_FALSE(fs::exists(unixDesktop_ / kShortcut)) << "a desktop shortcut nobody asked for";
    ExpectUninstallEntry(installDir_, unixInstallDir_);

    // The game started as the shortcut starts it: its launcher, then its
    // title as the golden picture has it (where nothing moves over it),
    // then its close box ends it.
    const TShortcut link = ReadShortcut(unixStartMenu_ / kShortcut);
    ASSERT_FALSE(link.Target.empty());
    const fs::path workingDir = UnixPath(link.WorkingDir);
    auto game = std::make_unique<TGameProcess>(ZELKOR_WINE_RUN, workingDir.string(),
                                               std::vector<std::pair<std::string, std::string>>{{"SDL_AUDIODRIVER", "dummy"}},
                                               std::vector<std::string>{}, std::vector<std::string>{link.Target});
    ASSERT_TRUE(game->Started());
    scene = StartWindowed(*game);
    ASSERT_NE(scene.Id, 0u) << game->ErrorOutput();
    struct TPart {
        const char* what;
        int X, Y, W, H;
    };
    for (const TPart& part : {TPart{"the left bar", 0, 0, 48, 768}, TPart{"the logo", 560, 60, 440, 240},
                              TPart{"the queen and the king", 596, 366, 290, 290}}) {
        EXPECT_TRUE(TXDriver::WaitUntil([&] { return RegionLike(scene, "title", part.X, part.Y, part.W, part.H, 8); }, 20s))
            << part.what << " differs from the golden title; the window: " << Keep(scene, "title");
    }
    driver.Close(scene);
    EXPECT_EQ(game->Wait(20s), 0) << game->ErrorOutput();
    game.reset();
    WaitForWineServer();

    // The installation changed nothing in its folder (the game writes
    // nothing there), so the uninstaller leaves nothing.
    UninstallQuietly();
    ExpectUninstalled(unixInstallDir_);
}

// Installing again, into another folder with the desktop shortcut
// (/DESKTOP, /D=), removes the first installation; uninstalling then
// removes the game's files from that folder, but not a file of the
// player's that was there before.
TEST_F(WindowsInstallerTest, InstallingAgainElsewhereWithADesktopShortcutReplacesTheFirstAndUninstallingLeavesThePlayersFiles) {
    InstallSilently();
    ASSERT_TRUE(fs::exists(unixInstallDir_ / "uninstall.exe"));

    const fs::path games = folder / "Games";
    fs::create_directories(games);
    const std::string mine = "1. e4 e5 2. Nf3 *\n";
    std::ofstream(games / "my-game.pgn") << mine;
    const std::string gamesDir = WindowsPath(games);
    ASSERT_FALSE(gamesDir.empty());
    // /D= comes last and unquoted, as NSIS wants it.
    InstallSilently({"/DESKTOP", "/D=" + gamesDir});

    EXPECT_FALSE(fs::exists(unixInstallDir_)) << "the first installation is left: "
                                              << ::testing::PrintToString(FilesUnder(unixInstallDir_));
    ExpectInstalledFiles(games, {"my-game.pgn"});
    ExpectShortcutToTheGame(unixStartMenu_ / kShortcut, gamesDir);
    ExpectShortcutToTheGame(unixDesktop_ / kShortcut, gamesDir);
    ExpectUninstallEntry(gamesDir, games, {"my-game.pgn"});

    UninstallQuietly();
    ExpectUninstalled(games, {"my-game.pgn"});
    EXPECT_EQ(ReadFile(games / "my-game.pgn"), mine);
}

} // namespace
