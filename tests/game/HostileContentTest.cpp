// The game's drawing with hostile content: each record of the archive
// damaged in turn, and a description of 100,000 entries. What cannot be
// read is named and left out; every screen still draws, without a crash.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "assets/AssetDb.h"
#include "render/GfxLoader.h"
#include "chess/rules/ChessBoard.h"
#include "game/logic/GameFlow.h"
#include "game/Graph.h"
#include "game/WindowsView.h"
#include "tests/gfx/DrawingFixture.h"
#include "tests/support/BuildPaths.h"
#include "tools/content/pack/ArchiveWriter.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;
namespace fs = std::filesystem;

namespace {

// Each test gets a 1024x768 drawing device and a private temporary folder. The folder holds a copy
// of the game's description; each test then places, damages or replaces the files there before
// loading.
class HostileContentTest : public DeviceTest {
protected:
    HostileContentTest() : DeviceTest(1024, 768) {}

    void SetUp() override {
        DeviceTest::SetUp();
        // The process id in the name keeps suites running in parallel processes from sharing
        // files. TearDown removes the whole folder, so nothing one test writes reaches the next.
        folder = fs::temp_directory_path() / ("zelkor-hostile-" + std::to_string(getpid()));
        fs::create_directories(folder);
        // Only the description is copied here. Each test supplies its own zelkor.dat: a damaged
        // copy, the original, a generated archive, or something that is no file.
        fs::copy_file(fs::path(ZELKOR_DATA_DIR) / "zelkor.def", folder / "zelkor.def", fs::copy_options::overwrite_existing);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Fresh image and font lists on the device.
    struct TLists {
        TGfxImages Images;
        TGfxFonts Fonts;
    };
    // Lists are made new for each load, so images and fonts from an earlier load can never be
    // counted or drawn. Both lists publish to the fixture's device, and the fonts measure text
    // through its canvas.
    std::unique_ptr<TLists> NewLists() {
        auto lists = std::make_unique<TLists>();
        lists->Images.SetPublisher(&device);
        lists->Fonts.SetPublisher(&device);
        lists->Fonts.SetCanvas(&canvas);
        return lists;
    }

    // Loads the "Content" group from the folder's files.
    bool Load(TLists& lists, std::vector<std::string>& problems) {
        TAssetDb archive;
        TGfxLoader loader;
        loader.SetImages(&lists.Images);
        loader.SetFonts(&lists.Fonts);
        loader.SetArchive(&archive);
        loader.SetPublisher(&device);
        loader.SetXMLDescFile((folder / "zelkor.def").string());
        archive.SetPassword("qzmb");
        // Read-only, so a load cannot change the damaged copy the test is checking.
        archive.SetOpenMode(TOpenModes::opReadOnly);
        const bool loaded = loader.Load("Content");
        problems = loader.Problems();
        return loaded;
    }

    // Every screen and window, drawn once each.
    void DrawEverything(TLists& lists) {
        TSceneState s;
        SetDefaultOptions(s);
        TChessBoard board;
        TWindowTimer clock;
        TGameFlow flow(s, board, clock);
        TGraph graph(s, canvas, lists.Images, lists.Fonts);
        TWindowsView windows(s, graph, canvas);
        // The graph calls back into the window view, so windows are drawn over the scene within
        // the same frame.
        graph.OnDrawWindow = [&] { windows.Draw(); };
        flow.ResetGame();
        // Black is set to human play after the reset. StopThinking at the end stops any engine
        // work before the board goes out of scope.
        board.SetComputerPlaysBlack(false);
        struct Screen {
            ScreenMode Mode;
            OpenWindow Window;
            int Location;
            ClassicStyle Classic;
            GameState State;
        } screens[] = {
            {ScreenMode::Menu, OpenWindow::MainMenu, 1, ClassicStyle::Hidden, GameState::YourMove},
            {ScreenMode::Menu, OpenWindow::OptionsList, 1, ClassicStyle::Hidden, GameState::YourMove},
            {ScreenMode::Menu, OpenWindow::QuitConfirm, 1, ClassicStyle::Hidden, GameState::YourMove},
            {ScreenMode::Help, OpenWindow::HelpBar, 1, ClassicStyle::Hidden, GameState::YourMove},
            {ScreenMode::Game, OpenWindow::NoWindow, 1, ClassicStyle::Wood, GameState::YourMove},
            {ScreenMode::Game, OpenWindow::GameMenu, 2, ClassicStyle::Marble, GameState::GameOver},
            {ScreenMode::Game, OpenWindow::NoWindow, 2, ClassicStyle::Hidden, GameState::ChoosePromotion},
        };
        // A selection is set, so screens that draw a selected square and its piece have one to
        // draw.
        s.SelectedSquare = 53;
        s.SelectedPiece = 1;
        for (const Screen& screen : screens) {
            s.Screen = screen.Mode;
            s.Window = screen.Window;
            s.Options.Location = screen.Location;
            s.Options.ClassicBoard = screen.Classic;
            s.State = screen.State;
            // Three timer ticks let the flow react to the newly set state before the frame is
            // drawn.
            for (int i = 0; i < 3; ++i) flow.TimerProcess();
            Frame([&] { graph.DeviceRender(); });
        }
        board.StopThinking();
    }

    fs::path folder;
};

} // namespace

// For each record of the shipped archive in turn: take a fresh copy, change one byte in the middle
// of that record's stored data, load, and expect that record's key to be named among the problems
// and nothing else to fail. Then every screen is drawn with what did load.
TEST_F(HostileContentTest, EachRecordDamagedInTurnIsNamedAndLeftOut) {
    TAssetDb original;
    original.SetFileName((fs::path(ZELKOR_DATA_DIR) / "zelkor.dat").string());
    original.SetOpenMode(TOpenModes::opReadOnly);
    ASSERT_TRUE(original.Open()) << original.LastError();
    // More than ten records, so the loop really tries many different damages.
    ASSERT_GT(original.RecordCount(), 10);
    for (int i = 0; i < original.RecordCount(); ++i) {
        const TAssetRecord& record = original.Record(i);
        SCOPED_TRACE(record.Key);
        // A fresh copy each round, so exactly one record is damaged at a time.
        fs::copy_file(fs::path(ZELKOR_DATA_DIR) / "zelkor.dat", folder / "zelkor.dat", fs::copy_options::overwrite_existing);
        {
            std::fstream dat(folder / "zelkor.dat", std::ios::in | std::ios::out | std::ios::binary);
            // Record start, past the fixed record header, then half the stored size into the data.
            // For a record at offset 1000 with StoredSize 64, the byte hit is at 1000 +
            // RecordHeaderSize + 32.
            const std::streamoff at = std::streamoff(record.Offset) + TAssetDb::RecordHeaderSize + record.StoredSize / 2;
            dat.seekg(at);
            char c = 0;
            dat.get(c);
            dat.seekp(at);
            // XOR with a nonzero constant always gives a different byte. Closing the stream at the
            // end of the block writes it out before the load.
            dat.put(char(c ^ 0x55));
        }
        std::vector<std::string> problems;
        auto lists = NewLists();
        Load(*lists, problems);
        bool named = false;
        // The record counts as named if any problem text contains its key anywhere.
        for (const std::string& p : problems) named |= p.find(record.Key) != std::string::npos;
        EXPECT_TRUE(named) << "the damaged record is not named among " << problems.size() << " problems";
        // At most one problem: every undamaged record must still load.
        EXPECT_LE(problems.size(), 1u) << "only the damaged record fails";
        DrawEverything(*lists);
        // Stops at the first fatal failure in drawing rather than going on to damage the next
        // record.
        ASSERT_FALSE(HasFatalFailure());
    }
}

// 100,000 image entries, each pointing at a key of the form missing_N. Each must produce its own
// problem, and the load must still finish.
TEST_F(HostileContentTest, ADescriptionOfAHundredThousandEntriesEndsInGoodTime) {
    fs::copy_file(fs::path(ZELKOR_DATA_DIR) / "zelkor.dat", folder / "zelkor.dat", fs::copy_options::overwrite_existing);
    {
        std::ofstream def(folder / "zelkor.def");
        def << "<?xml version=\"1.0\"?>\n<resources>\n  <group name=\"Content\">\n";
        for (int i = 0; i < 100000; ++i)
            def << "    <image name=\"i" << i << "\" source=\"zelkor.dat\" key=\"missing_" << i << "\"/>\n";
        def << "  </group>\n</resources>\n";
    }
    std::vector<std::string> problems;
    auto lists = NewLists();
    const auto t0 = std::chrono::steady_clock::now();
    Load(*lists, problems);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Not a timing test: a generous bound that only a hang or a quadratic walk would pass.
    EXPECT_LT(seconds, 120.0);
    // One problem per entry: none dropped and none merged.
    EXPECT_EQ(problems.size(), 100000u);
    // Drawing then runs with every image absent.
    DrawEverything(*lists);
}

// The description or the archive replaced by something that is no file:
// refused at once, named with what it is, and every screen still draws.
TEST_F(HostileContentTest, ContentThatIsNoFileIsRefusedAtOnceAndNamed) {
    // A display name for the trace, the phrase the first problem must contain, and a function that
    // puts the object at the path.
    struct Kind {
        const char* name;
        const char* said;
        void (*make)(const fs::path&);
    };
    // mkfifo makes a named pipe with owner-only permissions; a read-open of it can wait for a
    // writer. The device case is a symbolic link to /dev/zero, which yields zero bytes without
    // end.
    const Kind kinds[] = {
        {"named pipe", "a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", "a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"device", "a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    // Both files, each with all three kinds: six cases.
    for (const char* file : {"zelkor.def", "zelkor.dat"}) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(file) + " as a " + kind.name);
            fs::copy_file(fs::path(ZELKOR_DATA_DIR) / "zelkor.def", folder / "zelkor.def", fs::copy_options::overwrite_existing);
            fs::copy_file(fs::path(ZELKOR_DATA_DIR) / "zelkor.dat", folder / "zelkor.dat", fs::copy_options::overwrite_existing);
            // The fresh copy is removed first, because mkfifo and create_symlink fail when the
            // path already exists.
            fs::remove(folder / file);
            kind.make(folder / file);
            // An ASSERT inside the lambda only returns from the lambda. Its failure is caught
            // here.
            ASSERT_FALSE(HasFatalFailure());
            std::vector<std::string> problems;
            auto lists = NewLists();
            Load(*lists, problems);
            ASSERT_FALSE(problems.empty());
            // The first problem must name both the file and what it turned out to be.
            EXPECT_NE(problems.front().find(file), std::string::npos) << problems.front();
            EXPECT_NE(problems.front().find(kind.said), std::string::npos) << problems.front();
            // Not a single image may load.
            EXPECT_EQ(lists->Images.Count(), 0);
            DrawEverything(*lists);
            // remove_all, because the folder case leaves a directory behind.
            fs::remove_all(folder / file);
        }
    }
}

// Small files that would cost much: one entry listed a thousand times is
// loaded once, and an archive of 200,000 tiny records is not walked again
// for every entry.
TEST_F(HostileContentTest, RepeatedEntriesAndHugeTablesCostLittle) {
    // First part: one entry listed 1000 times, then a different key under the same name "button".
    fs::copy_file(fs::path(ZELKOR_DATA_DIR) / "zelkor.dat", folder / "zelkor.dat", fs::copy_options::overwrite_existing);
    {
        std::ofstream def(folder / "zelkor.def");
        def << "<resources><group name=\"Content\">\n";
        for (int i = 0; i < 1000; ++i) def << "<image name=\"button\" source=\"zelkor.dat\" key=\"button\"/>\n";
        def << "<image name=\"button\" source=\"zelkor.dat\" key=\"timer\"/>\n";  // another entry of that name
        def << "</group></resources>\n";
    }
    std::vector<std::string> problems;
    auto lists = NewLists();
    Load(*lists, problems);
    // Two images: the repeats collapse into one, and the same-named entry with another key is
    // added too.
    EXPECT_EQ(lists->Images.Count(), 2) << "the repeated entry once, the other entry of that name once";
    // All 1001 entries together give exactly one problem.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("listed again"), std::string::npos) << problems[0];

    {
        // 200,000 records of one byte each, with keys r0 to r199999.
        TArchiveWriter writer;
        writer.SetIvSource(TArchiveWriter::SeededIvs("many"));
        for (int i = 0; i < 200000; ++i) {
            TArchiveEntry e;
            e.Key = "r" + std::to_string(i);
            // The uint8_t cast wraps, but the value does not matter; only the size of one byte
            // does.
            e.Bytes = {uint8_t(i)};
            writer.Add(std::move(e));
        }
        std::string error;
        ASSERT_TRUE(writer.WriteFile((folder / "many.dat").string(), error)) << error;
        std::ofstream def(folder / "zelkor.def");
        def << "<resources><group name=\"Content\">\n";
        // Every 100th key, r0, r100 … r199900: 2000 entries spread across the whole table.
        for (int i = 0; i < 200000; i += 100) def << "<image name=\"i" << i << "\" source=\"many.dat\" key=\"r" << i << "\"/>\n";
        def << "</group></resources>\n";
    }
    lists = NewLists();
    const auto t0 = std::chrono::steady_clock::now();
    // problems is reused; Load overwrites it.
    Load(*lists, problems);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Not a timing test: a generous bound that only a walk of the whole
    // table for every entry would pass.
    EXPECT_LT(seconds, 120.0);
    // Each key is found, but one byte cannot be decoded as an image, so there is exactly one
    // problem per entry.
    EXPECT_EQ(problems.size(), 2000u) << "one-byte records are no images";
}
