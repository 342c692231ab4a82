// The Debian package made from this build, as cpack makes it: its file
// name and control fields, what it holds, its Depends line against a
// reading of our own of what the program needs (ldd and dpkg -S), and the
// game started from the unpacked package on the test display as its
// desktop entry says. cpack runs once, into a scratch folder, for all the
// cases.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/GameFixture.h"
#include "tests/support/BuildPaths.h"

using namespace zelkor;
using namespace zelkor::testing_support;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Not linked, but opened by SDL and libepoxy when the game makes its
// OpenGL context, so named in Depends by hand; the start-up case checks
// that the running game has it loaded (and what Recommends names too).
const std::set<std::string> kLoadedAtRunTime = {"libgl1"};

struct TRun {
    int Status = -1;
    std::string Output;
};

// A shell command's exit status and standard output.
TRun RunCommand(const std::string& command) {
    TRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, got);
    const int status = ::pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The text with every run of white space (line breaks included) one space.
std::string Flat(const std::string& text) {
    std::istringstream in(text);
    std::string flat;
    for (std::string word; in >> word;) flat += (flat.empty() ? "" : " ") + word;
    return flat;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsElf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && std::string(magic, 4) == "\x7f" "ELF";
}

// A package name without its architecture qualifier ("libc6:amd64").
std::string BareName(const std::string& name) { return Trim(name.substr(0, name.find(':'))); }

// The package names of a relation field ("a (>= 1), b | c, d:any"), every
// alternative included, without versions and architectures.
std::set<std::string> RelationNames(const std::string& field) {
    std::set<std::string> names;
    const auto first = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    const auto inName = [&](char c) { return first(c) || c == '+' || c == '.' || c == '-'; };
    std::istringstream in(field);
    for (std::string item; std::getline(in, item, ',');) {
        std::istringstream alternatives(item);
        for (std::string alternative; std::getline(alternatives, alternative, '|');) {
            const std::string trimmed = Trim(alternative);
            if (trimmed.empty() || !first(trimmed[0])) continue;
            size_t end = 1;
            while (end < trimmed.size() && inName(trimmed[end])) ++end;
            names.insert(trimmed.substr(0, end));
        }
    }
    return names;
}

// Whether a Maintainer field has the form "Name <user@host>".
bool IsNameAndAddress(const std::string& field) {
    const size_t open = field.find('<');
    if (open == std::string::npos || open < 2 || field[open - 1] != ' ' || field[open - 2] == ' ') return false;
    if (field.size() < open + 2 || field.back() != '>') return false;
    if (field.find_first_of("<>", 0) != open) return false;
    const std::string address = field.substr(open + 1, field.size() - open - 2);
    const size_t at = address.find('@');
    return at != std::string::npos && at > 0 && at + 1 < address.size() &&
           address.find_first_of("@<> ", at + 1) == std::string::npos && address.find_first_of("<> ") == std::string::npos;
}

// The words of a line, split at white space.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Whether a word of ldd's output is a load address: "(0x7f...)".
bool IsLoadAddress(const std::string& word) {
    if (word.size() < 5 || word.rfind("(0x", 0) != 0 || word.back() != ')') return false;
    return word.find_first_not_of("0123456789abcdef", 3) == word.size() - 1;
}

// The packages that own each of `files`, as dpkg records them. With /lib a
// link to /usr/lib, a library may be recorded under either path, and under
// the name of the link or of the file it leads to: all are tried.
std::map<fs::path, std::set<std::string>> Owners(const std::set<fs::path>& files) {
    std::map<fs::path, std::vector<std::string>> candidates;
    std::set<std::string> all;
    for (const fs::path& file : files) {
        std::vector<std::string> names = {file.string()};
        std::error_code error;
        const fs::path real = fs::canonical(file, error);
        if (!error) names.push_back(real.string());
        for (size_t i = 0, n = names.size(); i < n; ++i) {
            const std::string name = names[i];
            names.push_back(name.rfind("/usr/", 0) == 0 ? name.substr(4) : "/usr" + name);
        }
        candidates[file] = names;
        all.insert(names.begin(), names.end());
    }
    std::string command = "dpkg -S";
    for (const std::string& name : all) command += " " + Quote(name);
    std::map<std::string, std::set<std::string>> recorded;
    for (const std::string& line : Lines(RunCommand(command + " 2>/dev/null").Output)) {
        const auto colon = line.find(": /");
        if (line.rfind("diversion ", 0) == 0 || colon == std::string::npos) continue;
        std::istringstream packages(line.substr(0, colon));
        for (std::string package; std::getline(packages, package, ',');)
            recorded[line.substr(colon + 2)].insert(BareName(package));
    }
    std::map<fs::path, std::set<std::string>> owners;
    for (const auto& [file, names] : candidates)
        for (const std::string& name : names)
            if (recorded.count(name)) owners[file].insert(recorded[name].begin(), recorded[name].end());
    return owners;
}

// The installed packages that come with `roots`, `roots` included: what
// installing a package with that Depends line brings onto this machine,
// through the Pre-Depends and Depends of each (an alternative or a
// virtual package counted by whichever installed package stands for it).
std::set<std::string> InstalledClosure(const std::set<std::string>& roots) {
    std::map<std::string, std::set<std::string>> depends, providers;
    const TRun query = RunCommand("dpkg-query -W -f='${db:Status-Abbrev}\\t${Package}\\t${Provides}\\t${Pre-Depends}, ${Depends}\\n'");
    for (const std::string& line : Lines(query.Output)) {
        std::vector<std::string> columns;
        std::istringstream in(line);
        for (std::string column; std::getline(in, column, '\t');) columns.push_back(column);
        if (columns.size() < 4 || columns[0].rfind("ii", 0) != 0) continue;
        depends[columns[1]].merge(RelationNames(columns[3]));
        for (const std::string& virtualName : RelationNames(columns[2])) providers[virtualName].insert(columns[1]);
    }
    std::set<std::string> closure;
    std::vector<std::string> pending(roots.begin(), roots.end());
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        std::set<std::string> standIns;
        if (depends.count(name)) standIns.insert(name);
        if (providers.count(name)) standIns.insert(providers[name].begin(), providers[name].end());
        for (const std::string& package : standIns)
            if (closure.insert(package).second) pending.insert(pending.end(), depends[package].begin(), depends[package].end());
    }
    return closure;
}

// The package, made by cpack from this build and unpacked, once for all
// the cases; its scratch folder goes with the test program.
class TPackage {
public:
    TPackage() : folder_(fs::temp_directory_path() / ("zelkor-package-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (!fs::exists(ZELKOR_CPACK)) {
            Skip = std::string("cpack is not installed (looked for ") + ZELKOR_CPACK + ")";
            return;
        }
        if (RunCommand("command -v dpkg-deb >/dev/null").Status != 0) {
            Skip = "dpkg-deb is not installed (tools/install-deps.sh installs it)";
            return;
        }
        const fs::path out = folder_ / "out";
        const TRun cpack = RunCommand(Quote(ZELKOR_CPACK) + " -G DEB --config " +
                               Quote(std::string(ZELKOR_BUILD_DIR) + "/CPackConfig.cmake") + " -B " + Quote(out.string()) +
                               " 2>&1");
        if (cpack.Status != 0) {
            Error = "cpack failed:\n" + cpack.Output;
            return;
        }
        std::vector<fs::path> made;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().extension() == ".deb") made.push_back(entry.path());
        if (made.size() != 1) {
            Error = "cpack made " + std::to_string(made.size()) + " .deb files:\n" + cpack.Output;
            return;
        }
        File = made.front();
        Root = folder_ / "root";
        const TRun unpack = RunCommand("dpkg-deb -x " + Quote(File.string()) + " " + Quote(Root.string()) + " 2>&1");
        if (unpack.Status != 0) {
            Error = "dpkg-deb -x failed:\n" + unpack.Output;
            return;
        }
        const TRun fields = RunCommand("dpkg-deb -f " + Quote(File.string()) + " 2>&1");
        const TRun contents = RunCommand("dpkg-deb -c " + Quote(File.string()) + " 2>&1");
        if (fields.Status != 0 || contents.Status != 0) {
            Error = "dpkg-deb cannot read the package:\n" + fields.Output + contents.Output;
            return;
        }
        std::string field;
        for (const std::string& line : Lines(fields.Output)) {
            if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !field.empty()) {
                Fields[field] += "\n" + line;
            } else if (const auto colon = line.find(':'); colon != std::string::npos) {
                field = line.substr(0, colon);
                Fields[field] = Trim(line.substr(colon + 1));
            }
        }
        Contents = Lines(contents.Output);
    }
    ~TPackage() { fs::remove_all(folder_); }
    TPackage(const TPackage&) = delete;
    TPackage& operator=(const TPackage&) = delete;

    // Why the cases cannot run here; empty when they can.
    std::string Skip;
    // Why making or reading the package failed; empty when it worked.
    std::string Error;
    fs::path File;  // the .deb
    fs::path Root;  // where it is unpacked
    std::map<std::string, std::string> Fields;  // its control fields
    std::vector<std::string> Contents;  // dpkg-deb -c, line by line

    std::string Field(const std::string& name) const {
        const auto found = Fields.find(name);
        return found == Fields.end() ? std::string() : found->second;
    }
    std::set<std::string> Depends() const { return RelationNames(Field("Depends") + ", " + Field("Pre-Depends")); }
    std::set<std::string> Recommends() const { return RelationNames(Field("Recommends")); }

private:
    fs::path folder_;
};

const TPackage& Package() {
    static TPackage package;
    return package;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Package().Skip.empty()) GTEST_SKIP() << Package().Skip;
        ASSERT_EQ(Package().Error, "");
    }
    const TPackage& package = Package();
};

TEST_F(PackageTest, IsNamedForTheProjectVersionAndDescribesTheGame) {
    const std::string architecture = Trim(RunCommand("dpkg --print-architecture").Output);
    ASSERT_FALSE(architecture.empty());
    EXPECT_EQ(package.File.filename().string(), "zelkor-chess_" ZELKOR_VERSION "_" + architecture + ".deb");
    EXPECT_EQ(package.Field("Package"), "zelkor-chess");
    EXPECT_EQ(package.Field("Version"), ZELKOR_VERSION);
    EXPECT_EQ(package.Field("Architecture"), architecture);
    EXPECT_EQ(package.Field("Section"), "games");
    EXPECT_EQ(package.Field("Priority"), "optional");
    EXPECT_TRUE(IsNameAndAddress(package.Field("Maintainer"))) << package.Field("Maintainer");
    EXPECT_GT(std::atol(package.Field("Installed-Size").c_str()), 0) << package.Field("Installed-Size");
    // A summary line, then the long description's lines, each indented.
    const std::vector<std::string> description = Lines(package.Field("Description"));
    ASSERT_GE(description.size(), 3u) << package.Field("Description");
    EXPECT_FALSE(description[0].empty());
    EXPECT_LE(description[0].size(), 80u) << description[0];
    for (size_t i = 1; i < description.size(); ++i) EXPECT_EQ(description[i].rfind(' ', 0), 0u) << description[i];
    EXPECT_NE(Flat(package.Field("Description")).find("chess against a built-in computer opponent"), std::string::npos)
        << package.Field("Description");
}

// Laid out as Debian lays out a game: the programs in /usr/games, the
// content in /usr/share/games, manual pages in section 6, the licences and
// the history under /usr/share/doc, icons at the usual sizes, and nothing
// else.
TEST_F(PackageTest, HoldsTheGamesFilesWhereDebianPutsThemAndNothingElse) {
    const std::string content = "./usr/share/games/zelkor-chess/", doc = "./usr/share/doc/zelkor-chess/";
    const std::map<std::string, std::string> expected = {
        {"./usr/games/zelkor-chess", "-rwxr-xr-x"},
        {"./usr/games/zelkor-uci", "-rwxr-xr-x"},
        {"./usr/games/zelkor-review", "-rwxr-xr-x"},
        {content + "zelkor.dat", "-rw-r--r--"},
        {content + "zelkor.def", "-rw-r--r--"},
        {content + "2x/zelkor.dat", "-rw-r--r--"},
        {content + "2x/zelkor.def", "-rw-r--r--"},
        {content + "title_theme.mp3", "-rw-r--r--"},
        {content + "main_theme.mp3", "-rw-r--r--"},
        {content + "openings/a.tsv", "-rw-r--r--"},
        {content + "openings/b.tsv", "-rw-r--r--"},
        {content + "openings/c.tsv", "-rw-r--r--"},
        {content + "openings/d.tsv", "-rw-r--r--"},
        {content + "openings/e.tsv", "-rw-r--r--"},
        {content + "openings/SOURCE.md", "-rw-r--r--"},
        {doc + "copyright", "-rw-r--r--"},
        {doc + "changelog.gz", "-rw-r--r--"},
        {doc + "THIRD-PARTY-NOTICES.txt.gz", "-rw-r--r--"},
        {"./usr/share/man/man6/zelkor-chess.6.gz", "-rw-r--r--"},
        {"./usr/share/man/man6/zelkor-uci.6.gz", "-rw-r--r--"},
        {"./usr/share/man/man6/zelkor-review.6.gz", "-rw-r--r--"},
        {"./usr/share/applications/zelkor-chess.desktop", "-rw-r--r--"},
        {"./usr/share/metainfo/" ZELKOR_APP_ID ".metainfo.xml", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/48x48/apps/zelkor-chess.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/64x64/apps/zelkor-chess.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/128x128/apps/zelkor-chess.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/256x256/apps/zelkor-chess.png", "-rw-r--r--"},
    };
    // "-rw-r--r-- root/root 1388 2024-01-01 12:00 ./usr/... [-> target]"
    std::map<std::string, std::string> files;
    for (const std::string& line : package.Contents) {
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string mode, owner, size, date, time, path;
        in >> mode >> owner >> size >> date >> time >> path;
        EXPECT_EQ(owner, "root/root") << line;
        if (mode[0] == 'd') {
            EXPECT_EQ(mode, "drwxr-xr-x") << line;
            EXPECT_TRUE(path.rfind("./usr/", 0) == 0 || path == "./") << line;
        } else {
            files[path] = mode;
        }
    }
    EXPECT_EQ(files, expected);

    // The content (both sets) and the openings' names as the game's own
    // data folder has them.
    for (const char* name : {"zelkor.dat", "zelkor.def", "2x/zelkor.dat", "2x/zelkor.def", "title_theme.mp3", "main_theme.mp3",
                             "openings/a.tsv", "openings/b.tsv", "openings/c.tsv", "openings/d.tsv", "openings/e.tsv",
                             "openings/SOURCE.md"}) {
        SCOPED_TRACE(name);
        const std::string packaged = ReadFile(package.Root / "usr/share/games/zelkor-chess" / name);
        EXPECT_FALSE(packaged.empty());
        EXPECT_TRUE(packaged == ReadFile(fs::path(ZELKOR_DATA_DIR) / name)) << "differs from data/" << name;
    }

    // The menu entry starts the program in /usr/games, not where cpack staged it.
    auto entry = ReadDesktopEntry(package.Root / "usr/share/applications/zelkor-chess.desktop");
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "Zelkor Chess");
    EXPECT_EQ(entry["Exec"], "/usr/games/zelkor-chess");
    EXPECT_EQ(entry["Icon"], "zelkor-chess");
    EXPECT_NE(entry["Categories"].find("Game;"), std::string::npos) << entry["Categories"];

    // Each icon of the size its folder says.
    for (int size : {48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const fs::path file = package.Root / ("usr/share/icons/hicolor/" + side + "x" + side + "/apps/zelkor-chess.png");
        TPixelSheet icon;
        std::string error;
        ASSERT_TRUE(ReadPng(file.string(), icon, error)) << file << ": " << error;
        EXPECT_EQ(icon.Width, size) << file;
        EXPECT_EQ(icon.Height, size) << file;
    }
}

// lintian, Debian's own check of a package against its policy, finds no
// error and no warning. The notes it gives (I:) are printed: the ones kept
// are explained in docs/debian.md.
TEST_F(PackageTest, LintianFindsNoErrorOrWarning) {
    ASSERT_EQ(RunCommand("command -v lintian >/dev/null").Status, 0) << "lintian is not installed (tools/install-deps.sh installs it)";
    const TRun lintian = RunCommand("lintian --info --no-tag-display-limit " + Quote(package.File.string()) + " 2>&1");
    std::string faults, notes;
    for (const std::string& line : Lines(lintian.Output)) {
        if (line.rfind("E:", 0) == 0 || line.rfind("W:", 0) == 0) faults += line + "\n";
        if (line.rfind("I:", 0) == 0) notes += line + "\n";
    }
    EXPECT_EQ(faults, "") << lintian.Output;
    EXPECT_TRUE(lintian.Status == 0 || faults.empty()) << "lintian failed:\n" << lintian.Output;
    if (!notes.empty()) std::printf("lintian's notes:\n%s", notes.c_str());
}

// The licences: the copyright file in Debian's machine-readable form with
// the project's MIT licence and the fonts' licences, the notices of every
// third-party work as the repository has them, and the history.
TEST_F(PackageTest, CarriesTheLicencesTheNoticesAndTheHistory) {
    const std::string copyright = ReadFile(package.Root / "usr/share/doc/zelkor-chess/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    const std::string license = ReadFile(fs::path(ZELKOR_SOURCE_DIR) / "LICENSE");
    EXPECT_NE(license.find("Copyright (c) 2026 the Zelkor Chess developers"), std::string::npos);
    EXPECT_NE(copyright.find("Copyright: 2026 the Zelkor Chess developers\nLicense: Expat\n"), std::string::npos);
    // The licence's words in both, apart from the copyright file's indent
    // and its " ." lines between paragraphs.
    const std::string grant = "Permission is hereby granted, free of charge, to any person obtaining a copy";
    EXPECT_NE(license.find(grant), std::string::npos);
    std::string terms = Flat(copyright);
    for (size_t dot = terms.find(" . "); dot != std::string::npos; dot = terms.find(" . ", dot)) terms.erase(dot, 2);
    EXPECT_NE(terms.find(Flat(license.substr(license.find(grant)))), std::string::npos)
        << "the copyright file does not carry LICENSE's terms";
    for (const char* licence : {"License: Expat\n", "License: OFL-1.1\n", "License: Bitstream-Vera\n"})
        EXPECT_NE(copyright.find(licence), std::string::npos) << licence;

    const TRun notices = RunCommand("gzip -dc " + Quote((package.Root / "usr/share/doc/zelkor-chess/THIRD-PARTY-NOTICES.txt.gz").string()));
    ASSERT_EQ(notices.Status, 0);
    EXPECT_TRUE(notices.Output == ReadFile(fs::path(ZELKOR_SOURCE_DIR) / "THIRD-PARTY-NOTICES.txt"))
        << "the packaged notices differ from THIRD-PARTY-NOTICES.txt";
    for (const char* work : {"SDL2", "libepoxy", "mpg123", "Expat", "libjpeg-turbo", "libpng", "FreeType", "OpenSSL",
                             "zlib", "libstdc++", "winpthreads", "EB Garamond", "DejaVu"})
        EXPECT_NE(notices.Output.find(work), std::string::npos) << work << " has no notice";
    for (const char* text : {"Apache License", "GNU LESSER GENERAL PUBLIC LICENSE", "SIL OPEN FONT LICENSE"})
        EXPECT_NE(notices.Output.find(text), std::string::npos) << text;

    // The history names this version first, as dpkg reads it.
    const TRun changelog = RunCommand("gzip -dc " + Quote((package.Root / "usr/share/doc/zelkor-chess/changelog.gz").string()) +
                                      " | dpkg-parsechangelog -l- -SVersion");
    EXPECT_EQ(changelog.Status, 0) << changelog.Output;
    EXPECT_EQ(Trim(changelog.Output), package.Field("Version"));
}

// A manual page for each program that reads cleanly, and the software
// centres' description that appstreamcli accepts, its screenshots the
// tests' golden pictures.
TEST_F(PackageTest, DescribesItsProgramsInManualPagesAndItselfToSoftwareCentres) {
    for (const char* program : {"zelkor-chess", "zelkor-uci", "zelkor-review"}) {
        SCOPED_TRACE(program);
        const fs::path page = package.Root / ("usr/share/man/man6/" + std::string(program) + ".6.gz");
        const TRun man = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 " + Quote(page.string()) +
                                    " 2>&1 >/dev/null");
        EXPECT_EQ(man.Status, 0);
        EXPECT_EQ(man.Output, "") << "man's warnings";
        const TRun text = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man -l " + Quote(page.string()) + " 2>/dev/null");
        EXPECT_NE(text.Output.find(program), std::string::npos);
    }

    const fs::path metainfo = package.Root / "usr/share/metainfo/" ZELKOR_APP_ID ".metainfo.xml";
    ASSERT_EQ(RunCommand("command -v appstreamcli >/dev/null").Status, 0) << "appstreamcli is not installed";
    const TRun validate = RunCommand("appstreamcli validate --no-net " + Quote(metainfo.string()) + " 2>&1");
    EXPECT_EQ(validate.Status, 0) << validate.Output;
    for (const std::string& line : Lines(validate.Output))
        EXPECT_TRUE(line.rfind("E:", 0) != 0 && line.rfind("W:", 0) != 0) << line;
    const std::string xml = ReadFile(metainfo);
    EXPECT_NE(xml.find("<id>" ZELKOR_APP_ID "</id>"), std::string::npos);
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">zelkor-chess.desktop</launchable>"), std::string::npos);
    EXPECT_NE(xml.find("<content_rating type=\"oars-1.1\""), std::string::npos);
    EXPECT_NE(xml.find("<release version=\"" + package.Field("Version") + "\""), std::string::npos);
    int screenshots = 0;
    for (size_t at = xml.find("/screenshots/"); at != std::string::npos; at = xml.find("/screenshots/", at + 1)) {
        const size_t end = xml.find('<', at);
        const std::string name = xml.substr(at + 13, end - at - 13);
        ++screenshots;
        EXPECT_TRUE(fs::exists(fs::path(ZELKOR_GOLDEN_DIR) / name)) << name << " is not a golden picture";
    }
    EXPECT_GE(screenshots, 1);
}

// Depends against what the program is linked with: every library it names
// (its NEEDED entries, found where ldd finds them) comes from a package that
// Depends names, and Depends names no package but those (the dynamic
// loader's among them) and the ones loaded at run time. The libraries that
// those bring in themselves are their packages' concern.
TEST_F(PackageTest, DependsNamesThePackagesOfTheLibrariesTheProgramIsLinkedWith) {
    std::vector<fs::path> programs;
    for (const auto& entry : fs::recursive_directory_iterator(package.Root))
        if (entry.is_regular_file() && !entry.is_symlink() && IsElf(entry.path()))
            programs.push_back(entry.path());
    ASSERT_EQ(programs.size(), 3u) << "the game, zelkor-uci and zelkor-review";

    std::set<std::string> needed;
    for (const fs::path& program : programs) {
        SCOPED_TRACE(program.string());
        const TRun ldd = RunCommand("ldd " + Quote(program.string()) + " 2>&1");
        ASSERT_EQ(ldd.Status, 0) << ldd.Output;
        std::map<std::string, fs::path> found;  // soname -> where the loader finds it
        std::set<fs::path> linked;
        // "soname => /path (0x...)" for a library found, "/path (0x...)"
        // for the dynamic loader.
        for (const std::string& line : Lines(ldd.Output)) {
            EXPECT_EQ(line.find("not found"), std::string::npos) << line;
            const std::vector<std::string> words = Words(line);
            if (words.size() == 4 && words[1] == "=>" && words[2][0] == '/' && IsLoadAddress(words[3]))
                found[words[0]] = words[2];
            if (words.size() == 2 && words[0][0] == '/' && IsLoadAddress(words[1])) linked.insert(words[0]);
        }
        ASSERT_EQ(linked.size(), 1u) << "the dynamic loader:\n" << ldd.Output;

        const TRun readelf = RunCommand("readelf -d " + Quote(program.string()) + " 2>&1");
        ASSERT_EQ(readelf.Status, 0) << readelf.Output;
        // " 0x0000000000000001 (NEEDED)  Shared library: [libSDL2-2.0.so.0]"
        for (const std::string& line : Lines(readelf.Output)) {
            const std::string tag = "(NEEDED)", before = "Shared library: [";
            const size_t at = line.find(tag);
            if (at == std::string::npos) continue;
            const size_t open = line.find(before, at + tag.size());
            const size_t close = line.rfind(']');
            if (open == std::string::npos || close == std::string::npos || close <= open + before.size()) continue;
            const std::string soname = line.substr(open + before.size(), close - open - before.size());
            EXPECT_TRUE(found.count(soname)) << soname << " is not where ldd finds the libraries";
            if (found.count(soname)) linked.insert(found[soname]);
        }
        ASSERT_GE(linked.size(), 3u) << readelf.Output;
        const auto owners = Owners(linked);
        for (const fs::path& library : linked) {
            const auto owner = owners.find(library);
            if (owner == owners.end()) {
                ADD_FAILURE() << library << " belongs to no installed package";
                continue;
            }
            needed.insert(owner->second.begin(), owner->second.end());
        }
    }
    const std::set<std::string> depends = package.Depends();
    for (const std::string& name : needed)
        EXPECT_TRUE(depends.count(name)) << name << " is missing from Depends: " << package.Field("Depends");
    for (const std::string& name : depends)
        EXPECT_TRUE(needed.count(name) || kLoadedAtRunTime.count(name))
            << "Depends names " << name << ", which the program does not need";
    EXPECT_TRUE(needed.count("libc6")) << "the C library and the dynamic loader";
}

// The game started from the unpacked package as its menu entry says, in a
// folder without content: it finds its content beside itself, shows its
// title and quits cleanly. Every library it has loaded by then, OpenGL's
// included, comes with the packages that installing this one brings in
// (what it depends on and, as apt installs them by default, what it
// recommends).
class PackagedGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        if (!Package().Skip.empty()) GTEST_SKIP() << Package().Skip;
        ASSERT_EQ(Package().Error, "");
    }
    const TPackage& package = Package();
};

TEST_F(PackagedGameTest, StartsFromItsDesktopEntryWithWhatItsDependsBring) {
    auto game = StartFromDesktopEntry(package.Root / "usr/share/applications/zelkor-chess.desktop", package.Root);
    ASSERT_TRUE(game);
    ASSERT_NE(StartWindowed(*game).Id, 0u);
    const std::string self = "/proc/" + std::to_string(game->Pid());
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(self + "/exe", error), fs::canonical(package.Root / "usr/games/zelkor-chess"))
        << "not the packaged program";

    std::set<fs::path> libraries;
    for (const std::string& line : Lines(ReadFile(self + "/maps"))) {
        const auto slash = line.find(" /");
        if (slash == std::string::npos) continue;
        const fs::path file = line.substr(slash + 1);
        if (file.filename().string().find(".so") != std::string::npos && fs::exists(file)) libraries.insert(file);
    }
    ASSERT_FALSE(libraries.empty());
    const auto owners = Owners(libraries);
    std::set<std::string> wanted = package.Depends();
    wanted.merge(package.Recommends());
    const std::set<std::string> brought = InstalledClosure(wanted);
    std::set<std::string> loaded;
    for (const fs::path& library : libraries) {
        const auto owner = owners.find(library);
        if (owner == owners.end()) {
            ADD_FAILURE() << library << " belongs to no installed package";
            continue;
        }
        loaded.insert(owner->second.begin(), owner->second.end());
        bool comes = false;
        for (const std::string& name : owner->second) comes = comes || brought.count(name);
        EXPECT_TRUE(comes) << library << " (" << *owner->second.begin() << ") does not come with the package";
    }
    std::set<std::string> openedByName = package.Recommends();
    openedByName.insert(kLoadedAtRunTime.begin(), kLoadedAtRunTime.end());
    for (const std::string& name : openedByName) EXPECT_TRUE(loaded.count(name)) << name << " is not loaded";

    game->Signal(SIGTERM);
    EXPECT_EQ(game->Wait(10s), 0) << game->ErrorOutput();
    EXPECT_EQ(game->ErrorOutput().find("Zelkor Chess:"), std::string::npos) << game->ErrorOutput();
}

} // namespace
