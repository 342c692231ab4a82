#pragma once
// The game program on the test display: a fresh folder per test with the
// content it needs, the program started there without sound, its launcher
// found once it has painted, and what its windows show compared with the
// golden pictures of the screens.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/BuildPaths.h"
#include "tools/testing/xdrive/GameProcess.h"
#include "tools/testing/xdrive/XDriver.h"
#include "tools/content/pack/Png.h"

namespace zelkor::testing_support {

using namespace zelkor::xdrive;
using namespace std::chrono_literals;
namespace fs = std::filesystem;


constexpr int kLauncherW = 630, kLauncherH = 360;
// The start button's centre in the launcher.
constexpr int kStartX = 205 + 108, kStartY = 213 + 12;

// The "Key=value" lines of a desktop entry ("Exec", "Icon", ...); empty when
// it cannot be read.
inline std::map<std::string, std::string> ReadDesktopEntry(const fs::path& file) {
    std::map<std::string, std::string> fields;
    std::ifstream entry(file);
    std::string line;
    while (std::getline(entry, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && line[0] != '#' && line[0] != '[')
            fields.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return fields;
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Ok()) << "needs an X display with the XTEST extension";
        folder = fs::temp_directory_path() /
                 ("zelkor-e2e-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Park the pointer away from where windows open.
        driver.MoveTo({}, 1270, 1010);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The game's content in the test's folder; with `doubleDetail`, the
    // double-detail set (2x/) too.
    void CopyContent(bool doubleDetail = false) {
        std::vector<std::string> names = {"zelkor.dat", "zelkor.def"};
        if (doubleDetail) {
            fs::create_directories(folder / "2x");
            names.insert(names.end(), {"2x/zelkor.dat", "2x/zelkor.def"});
        }
        for (const std::string& name : names)
            fs::copy_file(fs::path(ZELKOR_GAME).parent_path() / name, folder / name, fs::copy_options::overwrite_existing);
    }

    // Damages the archive in the test's folder: past the 12-byte header,
    // every 97th byte flipped, so that each record's stored bytes are
    // touched while the table at the end is left intact.
    void DamageEveryRecord(const std::string& archive = "zelkor.dat") {
        std::fstream dat(folder / archive, std::ios::in | std::ios::out | std::ios::binary);
        dat.seekg(0, std::ios::end);
        const auto size = static_cast<long long>(dat.tellg());
        for (long long at = 12; at < size * 9 / 10; at += 97) {
            dat.seekg(at);
            char c = 0;
            dat.get(c);
            dat.seekp(at);
            dat.put(char(c ^ 0x5A));
        }
    }

    // The game started in the test's folder; `program` another copy of it,
    // or a program that starts it with `args`.
    std::unique_ptr<TGameProcess> Start(const std::vector<std::string>& unset = {}, const std::string& program = ZELKOR_GAME,
                                        const std::vector<std::string>& args = {}) {
        // No sound card on a test machine.
        auto game = std::make_unique<TGameProcess>(program, folder.string(),
                                                   std::vector<std::pair<std::string, std::string>>{{"SDL_AUDIODRIVER", "dummy"}},
                                                   unset, args);
        EXPECT_TRUE(game->Started());
        return game;
    }

    // The launcher, at its size or (on a display with room for the game's
    // double-size window) at twice it, ready for input once its first
    // picture is up (the panel's silver). Its window may be mapped first
    // at its own size and made larger after (so Wine does it).
    TXDriver::TWindowInfo WaitForLauncher() {
        TXDriver::TWindowInfo launcher{};
        bool painted = false;
        TXDriver::WaitUntil(
            [&] {
                for (int k : {2, 1}) {
                    const auto found = driver.FindWindows("Zelkor Chess", k * kLauncherW, k * kLauncherH);
                    if (found.empty()) continue;
                    launcher = found.front();
                    painted = ColorDistance(driver.Pixel(launcher, k * 190, k * 105), 0xD0D0D4) < 24;
                    return painted;
                }
                return false;
            },
            40s);
        EXPECT_NE(launcher.Id, 0u) << "the launcher never showed";
        if (launcher.Id == 0) return launcher;
        EXPECT_TRUE(painted) << "the launcher never painted: " << Keep(launcher, "launcher");
        return launcher;
    }

    // The title screen's ground where nothing moves over it (the logo), as
    // the golden title picture has it.
    void ExpectTitleShown(const TXDriver::TWindowInfo& window, int x0, int y0, double scale,
                          const std::string& golden = "title") {
        ExpectScreenShown(window, golden, {{600, 140}, {760, 150}, {880, 230}, {700, 60}, {980, 700}}, x0, y0, scale);
    }
    // Waits until the window shows the golden picture's pixels at `points`
    // (scene pixels, drawn at `scale` from (x0, y0) in the window). The
    // golden picture is of the scene or of twice its detail (2048 pixels wide).
    void ExpectScreenShown(const TXDriver::TWindowInfo& window, const std::string& golden,
                           const std::vector<std::pair<int, int>>& points, int x0, int y0, double scale) {
        const TPixelSheet& want = Golden(golden);
        ASSERT_TRUE(want.Width == 1024 || want.Width == 2048) << golden << " is " << want.Width << " pixels wide";
        const int k = want.Width / 1024;
        bool shown = TXDriver::WaitUntil(
            [&] {
                for (auto [x, y] : points) {
                    const uint32_t expected = want.Pixels[size_t(k * y) * size_t(want.Width) + size_t(k * x)] & 0xFFFFFF;
                    const uint32_t got = driver.Pixel(window, x0 + int(x * scale), y0 + int(y * scale));
                    if (ColorDistance(expected, got) > 40) return false;
                }
                return true;
            },
            20s);
        if (!shown) ADD_FAILURE() << "the " << golden << " screen never showed; the window as it was: " << Keep(window, golden);
    }

    // Writes what the window shows into the build's e2e-out folder; the file's name.
    std::string Keep(const TXDriver::TWindowInfo& window, const std::string& what) {
        TPixelSheet sheet{window.Width, window.Height, driver.Capture(window)};
        if (sheet.Pixels.empty()) return "(unreadable)";
        fs::create_directories(ZELKOR_E2E_OUT);
        const std::string name = std::string(ZELKOR_E2E_OUT) + "/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." + what + ".png";
        std::string error;
        return WritePng(name, sheet, error) ? name : error;
    }

    // A golden picture of tests/golden, read once.
    const TPixelSheet& Golden(const std::string& name) {
        TPixelSheet& sheet = goldens_[name];
        if (sheet.Pixels.empty()) {
            std::string error;
            EXPECT_TRUE(ReadPng(std::string(ZELKOR_GOLDEN_DIR) + "/" + name + ".png", sheet, error)) << error;
        }
        return sheet;
    }

    // Whether a rectangle of the window shows what the golden picture has
    // there: at most 1 % of its pixels off by more than `tolerance` in a channel.
    bool RegionLike(const TXDriver::TWindowInfo& window, const std::string& golden, int x, int y, int w, int h,
                    int tolerance = 40) {
        const std::vector<uint32_t> want = GoldenRegion(golden, x, y, w, h);
        const std::vector<uint32_t> got = driver.CaptureRegion(window, x, y, w, h);
        if (want.empty() || got.size() != want.size()) return false;
        int off = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (ColorDistance(got[i], want[i]) > tolerance) ++off;
        return off * 100 <= w * h;
    }
    // A rectangle of a golden picture, row by row as CaptureRegion returns
    // one; empty when the picture is unreadable or the rectangle leaves it.
    std::vector<uint32_t> GoldenRegion(const std::string& golden, int x, int y, int w, int h) {
        const TPixelSheet& sheet = Golden(golden);
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > sheet.Width || y + h > sheet.Height ||
            sheet.Pixels.size() != size_t(sheet.Width) * size_t(sheet.Height))
            return {};
        std::vector<uint32_t> part;
        part.reserve(size_t(w) * size_t(h));
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) part.push_back(sheet.Pixels[size_t(j) * size_t(sheet.Width) + size_t(i)]);
        return part;
    }
    // Waits until RegionLike holds; on a time-out the window is kept for the report.
    bool WaitForRegion(const TXDriver::TWindowInfo& window, const std::string& golden, int x, int y, int w, int h,
                       const std::string& what, std::chrono::milliseconds limit = 20s) {
        if (TXDriver::WaitUntil([&] { return RegionLike(window, golden, x, y, w, h); }, limit)) return true;
        ADD_FAILURE() << what << " never showed; the window as it was: " << Keep(window, what);
        return false;
    }

    // Leaves the launcher for a window (full screen unticked) with its start button.
    void StartButtonWindowed(const TXDriver::TWindowInfo& launcher) {
        const int k = std::max(1, launcher.Width / kLauncherW);
        const int x = k * (245 + 8), y = k * (312 + 8);
        // The box's face, where the tick is drawn (dark strokes on white).
        // The box may come up ticked or not (the game keeps the last choice
        // between runs): it is clicked only while it shows its tick, so a
        // click that comes late on a busy machine cannot tick it back.
        // Inside the box's frame, which is dark too.
        auto tickShown = [&] {
            for (int dy = -2; dy <= 2; dy += 2)
                for (int dx = -2; dx <= 2; dx += 2) {
                    const uint32_t p = driver.Pixel(launcher, x + k * dx, y + k * dy);
                    if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x90) return true;
                }
            return false;
        };
        for (int attempt = 0; attempt < 2 && tickShown(); ++attempt) {
            driver.Click(launcher, x, y);
            TXDriver::WaitUntil([&] { return !tickShown(); }, 20s);
        }
        EXPECT_FALSE(tickShown()) << "the full-screen box kept its tick: " << Keep(launcher, "launcher");
        driver.Click(launcher, k * kStartX, k * kStartY);
    }

    // Waits for the game's error box, closes it with Enter once it is drawn,
    // and expects the game to end with status 1.
    void CloseErrorBox(TGameProcess& game) {
        auto box = driver.WaitForWindow("Error", 0, 0, 20s);
        ASSERT_NE(box.Id, 0u) << "no message box; errors: " << game.ErrorOutput();
        // Ready once drawn: its face is no longer the bare window's black.
        EXPECT_TRUE(TXDriver::WaitUntil([&] { return driver.Pixel(box, 4, 4) != 0x000000u; }, 10s)) << Keep(box, "box");
        driver.Key(box, "Return");
        EXPECT_EQ(game.Wait(10s), 1) << game.ErrorOutput();
    }

    // The game started from the launcher in a window (full screen unticked)
    // of the size given (its picture's, or twice that on a large display),
    // on its title screen; Id 0 on failure.
    TXDriver::TWindowInfo StartWindowed(TGameProcess& game, int width = 1024, int height = 768,
                                        const std::string& title = "title") {
        auto launcher = WaitForLauncher();
        if (launcher.Id == 0) return {};
        StartButtonWindowed(launcher);
        // A slow machine, Wine, and a large window (opened at its first
        // size and made larger once the game's loop runs) take their time.
        auto scene = driver.WaitForWindow("Zelkor Chess", width, height, 60s);
        if (scene.Id == 0) {
            std::string shown;
            for (const auto& w : driver.FindWindows("Zelkor Chess"))
                shown += " " + std::to_string(w.Width) + " x " + std::to_string(w.Height) + (w.Viewable ? "" : " (unmapped)");
            ADD_FAILURE() << "no " << width << " x " << height << " game window (windows of the game:" << shown
                          << "); errors: " << game.ErrorOutput();
        }
        if (scene.Id == 0) return {};
        ExpectTitleShown(scene, 0, 0, width / 1024.0, title);
        return scene;
    }

    // The game started as a desktop menu starts it from the entry `entry`:
    // the program its Exec line names (looked for under `root` when the tree
    // lies elsewhere than in /), in a home folder of the test's without any
    // content; null, with a failure, when the entry names no program there.
    std::unique_ptr<TGameProcess> StartFromDesktopEntry(const fs::path& entry, const fs::path& root = "/") {
        const auto fields = ReadDesktopEntry(entry);
        const auto exec = fields.find("Exec");
        if (exec == fields.end()) {
            ADD_FAILURE() << "no Exec line in the desktop entry " << entry;
            return nullptr;
        }
        const fs::path program = root / fs::path(exec->second).relative_path();
        if (!fs::path(exec->second).is_absolute() || !fs::exists(program)) {
            ADD_FAILURE() << "the entry starts \"" << exec->second << "\", not found under " << root;
            return nullptr;
        }
        const fs::path home = folder / "home";
        fs::create_directories(home);
        auto game = std::make_unique<TGameProcess>(program.string(), home.string(),
                                                   std::vector<std::pair<std::string, std::string>>{{"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_TRUE(game->Started());
        return game;
    }

    TXDriver driver;
    fs::path folder;

private:
    std::map<std::string, TPixelSheet> goldens_;
};

} // namespace zelkor::testing_support
