// A kept file stopped at any step of a write holds either its old contents
// or its new ones, whole, and no temporary file is left beside it; an
// addition stopped part way leaves the earlier contents and at most a
// cut-short tail.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/KeptFile.h"

using namespace zelkor;
namespace fs = std::filesystem;

namespace {

class KeptFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each run works in its own random-named folder under the temp directory, and TearDown
        // removes the folder and its contents.
        folder = fs::temp_directory_path() / ("zelkor-kept-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Returns the file's bytes unchanged, read in binary, so line endings and empty contents
    // compare exactly.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names in the folder but `file`'s own.
    std::vector<std::string> Others(const fs::path& file) const {
        // Lists every entry beside `file` by name. An empty list shows that no temporary file was
        // left behind.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path() != file) names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path folder;
};

const std::string kOld = "old = 1\n";
const std::string kNew = "new = 2\nand a second line\n";

} // namespace

TEST_F(KeptFileTest, AReplacementStoppedAtAnyStepLeavesTheOldFileOrTheNewOneWhole) {
    // Each case pairs the step at which the write is stopped with the text expected afterwards.
    // Stops up to Flushed leave kOld, while a stop reported at Renamed finds kNew already in
    // place.
    struct Case {
        KeptFileStep step;
        const std::string* left;
    };
    for (const Case c : {Case{KeptFileStep::Opened, &kOld}, Case{KeptFileStep::HalfWritten, &kOld},
                         Case{KeptFileStep::Written, &kOld}, Case{KeptFileStep::Flushed, &kOld},
                         Case{KeptFileStep::Renamed, &kNew}}) {
        const fs::path file = folder / "options.ini";
        std::string why;
        ASSERT_TRUE(ReplaceKeptFile(file, kOld, why)) << why;
        // The hook is called with each step and returns false only at `c.step`, which makes
        // ReplaceKeptFile fail there with a reason that mentions "injected".
        EXPECT_FALSE(ReplaceKeptFile(file, kNew, why, [&](KeptFileStep step) { return step != c.step; }));
        EXPECT_NE(why.find("injected"), std::string::npos) << why;
        EXPECT_EQ(Read(file), *c.left) << static_cast<int>(c.step);
        // The streamed message, including its front() call, is evaluated only when the expectation
        // fails, that is, only when the list is not empty.
        EXPECT_TRUE(Others(file).empty()) << static_cast<int>(c.step) << ": " << Others(file).front();
        fs::remove(file);
    }
}

TEST_F(KeptFileTest, AReplacementMakesTheFileAndReplacesItWhole) {
    const fs::path file = folder / "game.pgn";
    std::string why;
    ASSERT_TRUE(ReplaceKeptFile(file, kNew, why)) << why;
    EXPECT_EQ(Read(file), kNew);
    // Empty contents are a valid replacement and leave a zero-length file.
    ASSERT_TRUE(ReplaceKeptFile(file, "", why)) << why;
    EXPECT_EQ(Read(file), "");
    EXPECT_TRUE(Others(file).empty());
}

TEST_F(KeptFileTest, AnAdditionKeepsWhatWasThereAndIsCutShortOnlyAtTheEnd) {
    const fs::path file = folder / "games.pgn";
    std::string why;
    ASSERT_TRUE(AppendToKeptFile(file, kOld, why)) << why;
    ASSERT_TRUE(AppendToKeptFile(file, kNew, why)) << why;
    EXPECT_EQ(Read(file), kOld + kNew);
    // Stopped at HalfWritten, the append leaves half of kNew at the end. kNew is 26 bytes, so the
    // file gains 13 bytes after kOld + kNew.
    EXPECT_FALSE(AppendToKeptFile(file, kNew, why, [](KeptFileStep step) { return step != KeptFileStep::HalfWritten; }));
    EXPECT_EQ(Read(file), kOld + kNew + kNew.substr(0, kNew.size() / 2));
    // Stopped at Opened, nothing of the new text is written, so the file keeps exactly what the
    // earlier cut left.
    EXPECT_FALSE(AppendToKeptFile(file, kNew, why, [](KeptFileStep step) { return step != KeptFileStep::Opened; }));
    EXPECT_EQ(Read(file), kOld + kNew + kNew.substr(0, kNew.size() / 2));
}

TEST_F(KeptFileTest, AFolderWhereTheFileShouldBeIsNamedAndLeftAlone) {
    const fs::path file = folder / "options.ini";
    // A directory sits where the file belongs. Both calls must fail with a reason, the directory
    // must survive, and no other entry may appear.
    fs::create_directory(file);
    std::string why;
    EXPECT_FALSE(ReplaceKeptFile(file, kNew, why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(AppendToKeptFile(file, kNew, why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(Others(file).empty());
}

TEST_F(KeptFileTest, AMissingFolderIsAFailureWithItsReason) {
    std::string why;
    // The parent folder does not exist, and each call must report failure with a non-empty reason.
    EXPECT_FALSE(ReplaceKeptFile(folder / "no such folder" / "options.ini", kNew, why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(AppendToKeptFile(folder / "no such folder" / "games.pgn", kNew, why));
    EXPECT_FALSE(why.empty());
}
