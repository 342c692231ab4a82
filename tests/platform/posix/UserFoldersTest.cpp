// The XDG base directories: absolute values of the variables are taken,
// anything else falls back to the home folder's defaults.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/UserFolders.h"

using namespace zelkor;

namespace {

// Sets a variable (or unsets it, for nullptr) for the test's length.
class ScopedVariable {
public:
    // The old value is saved before the change so the destructor can put it back.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // Copied into a string, since a later setenv may invalidate getenv's pointer.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was unset before is unset again rather than left empty.
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(UserFolders, FollowTheXdgVariablesAndFallBackToTheHomeFolder) {
    struct Case {
        const char* config;
        const char* data;
        const char* expectConfig;
        const char* expectData;
    };
    // A fixed HOME makes the fallback paths known in advance.
    const ScopedVariable home("HOME", "/home/player");
    // Both absolute, unset, empty, and a relative config beside an absolute data value, which
    // shows each variable is judged on its own.
    for (const Case& c : {
             Case{"/cfg", "/dat", "/cfg/zelkor-chess", "/dat/zelkor-chess"},
             Case{nullptr, nullptr, "/home/player/.config/zelkor-chess", "/home/player/.local/share/zelkor-chess"},
             Case{"", "", "/home/player/.config/zelkor-chess", "/home/player/.local/share/zelkor-chess"},
             Case{"relative/cfg", "/dat", "/home/player/.config/zelkor-chess", "/dat/zelkor-chess"},
         }) {
        // Declared inside the loop, so each case's values are undone before the next.
        const ScopedVariable config("XDG_CONFIG_HOME", c.config);
        const ScopedVariable data("XDG_DATA_HOME", c.data);
        std::string why;
        const std::optional<TUserFolders> folders = FindUserFolders(why);
        ASSERT_TRUE(folders) << why;
        EXPECT_EQ(folders->Config, c.expectConfig);
        EXPECT_EQ(folders->Data, c.expectData);
    }
}

// The process id keeps parallel runs from sharing a root.
TEST(UserFolders, AreMadeWithTheirParentsAndRefuseAFileInTheirPlace) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zelkor-folders-" + std::to_string(getpid()));
    std::string why;
    ASSERT_TRUE(MakeUserFolder(root / "a" / "b", why)) << why;
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    // Making a folder that already exists still succeeds.
    EXPECT_TRUE(MakeUserFolder(root / "a" / "b", why)) << why;  // already there
    { std::ofstream(root / "file") << "x"; }
    // A file where the folder should be is refused with a reason.
    EXPECT_FALSE(MakeUserFolder(root / "file", why));
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
    std::filesystem::remove_all(root);
}
