// One holder of the instance lock at a time; the lock goes with its holder,
// whether it gives it up or dies.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/InstanceLock.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace zelkor;
namespace fs = std::filesystem;

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each run gets its own folder under the temp directory, named after a random number, so
        // runs never share a lock file; TearDown deletes the folder and everything in it.
        folder = fs::temp_directory_path() / ("zelkor-lock-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        path = folder / "lock";
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder, path;
};

TEST_F(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    TInstanceLock first, second;
    bool held = false;
    std::string why;
    ASSERT_TRUE(first.Acquire(path, held, why)) << why;
    // While `first` holds the lock, a second Acquire on the same path fails and sets `held`, which
    // marks the refusal as another holder rather than an error.
    EXPECT_FALSE(second.Acquire(path, held, why));
    EXPECT_TRUE(held) << why;
    first.Release();
    EXPECT_TRUE(second.Acquire(path, held, why)) << why;
    EXPECT_TRUE(second.Locked());
}

TEST_F(InstanceLockTest, AFolderInPlaceOfTheFileIsAFailureNotAHolder) {
    fs::create_directories(path);
    TInstanceLock lock;
    bool held = true;
    std::string why;
    // With a directory at the lock path, Acquire fails, clears `held` from its true start and
    // gives a reason, so a broken path cannot be mistaken for a running instance.
    EXPECT_FALSE(lock.Acquire(path, held, why));
    EXPECT_FALSE(held);
    EXPECT_FALSE(why.empty());
}

#ifndef _WIN32
TEST_F(InstanceLockTest, AHolderKilledOutrightReleasesTheLock) {
    // The pipe makes the parent wait until the child has tried the lock. The child writes one
    // byte, 1 if it got the lock, then sleeps in pause() until it is killed, so it never releases
    // the lock by itself.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TInstanceLock lock;
        bool held = false;
        std::string why;
        const char ok = lock.Acquire(path, held, why) ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 1);
    TInstanceLock lock;
    bool held = false;
    std::string why;
    EXPECT_FALSE(lock.Acquire(path, held, why));
    EXPECT_TRUE(held);
    // SIGKILL ends the child without running any of its code, and waitpid waits until it is gone,
    // so the Acquire that follows can succeed only because the process's death dropped the lock.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(lock.Acquire(path, held, why)) << why;
}
#endif

} // namespace
