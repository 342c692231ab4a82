// What the program is given as a file may be something else: on Windows a
// folder, a named pipe or a device (NUL) is refused at once with the
// reason, and nothing waits on the pipe.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/RegularFile.h"
#include "tests/assets/ArchiveFixture.h"

using namespace zelkor;

TEST(RegularFileTest, OnlyOrdinaryFilesWithinTheirSizeAreRead) {
    testing_support::ScratchFolder folder;
    std::ofstream(folder.File("ten"), std::ios::binary) << "0123456789";
    std::filesystem::create_directory(folder.File("folder"));
    const std::string pipe = "\\\\.\\pipe\\zelkor-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                     nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);

    struct Case {
        std::string path;
        uint64_t limit;
        const char* reason;  // nullptr: read
    };
    const Case cases[] = {
        {folder.File("ten"), 10, nullptr},
        {folder.File("ten"), 9, "more than 9"},
        {folder.File("folder"), kAnySize, "a folder, not a file"},
        {pipe, kAnySize, "a named pipe, not a file"},
        {"NUL", kAnySize, "a device, not a file"},
        {folder.File("missing"), kAnySize, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string why;
        const bool read = ReadRegularFile(c.path, bytes, why, c.limit);
        if (!c.reason) {
            EXPECT_TRUE(read) << why;
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(bytes.empty());
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    CloseHandle(server);
}
