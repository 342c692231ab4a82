// The roaming application data folder: an absolute %APPDATA% is taken,
// anything else gives way to the system's own folder; the options and the
// games both go to "Zelkor Chess" in it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/UserFolders.h"

using namespace zelkor;
namespace fs = std::filesystem;

namespace {

class AppData {
public:
    explicit AppData(const std::string& value) {
        if (const char* old = std::getenv("APPDATA")) old_ = old;
        _putenv_s("APPDATA", value.c_str());
    }
    ~AppData() { _putenv_s("APPDATA", old_ ? old_->c_str() : ""); }

private:
    std::optional<std::string> old_;
};

TEST(UserFolders, TheRoamingFolderHoldsBothUnderZelkorChess) {
    const fs::path root = fs::temp_directory_path() / "zelkor-roaming";
    AppData variable(root.string());
    std::string why;
    const auto folders = FindUserFolders(why);
    ASSERT_TRUE(folders) << why;
    EXPECT_EQ(folders->Config, root / "Zelkor Chess");
    EXPECT_EQ(folders->Data, root / "Zelkor Chess");
    ASSERT_TRUE(MakeUserFolder(folders->Data, why)) << why;
    EXPECT_TRUE(fs::is_directory(root / "Zelkor Chess"));
    fs::remove_all(root);
}

TEST(UserFolders, ARelativeAppDataGivesWayToTheSystemsOwnFolder) {
    AppData variable("relative\\folder");
    std::string why;
    const auto folders = FindUserFolders(why);
    ASSERT_TRUE(folders) << why;
    EXPECT_TRUE(folders->Config.is_absolute()) << folders->Config;
    EXPECT_EQ(folders->Config.filename(), "Zelkor Chess");
}

} // namespace
