#pragma once
// A display server of the test's own (Xvfb): of a size the test chooses,
// and either kept up between clients or starting afresh whenever its last
// client leaves, as a bare X server does.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace zelkor::testing_support {

class TOwnDisplay {
public:
    // `screen` as Xvfb takes it ("1280x1024x24").
    explicit TOwnDisplay(const std::string& screen = "1280x1024x24", bool startsAfresh = true) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            std::vector<const char*> args = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp"};
            if (!startsAfresh) args.push_back("-noreset");
            args.push_back(nullptr);
            execvp("Xvfb", const_cast<char* const*>(args.data()));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it takes connections.
        char c = 0;
        std::string number;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~TOwnDisplay() { Kill(); }
    TOwnDisplay(const TOwnDisplay&) = delete;
    TOwnDisplay& operator=(const TOwnDisplay&) = delete;

    // ":N"; empty when the server did not start.
    const std::string& Name() const { return name_; }
    // The server killed, as a crashed or stopped display would go.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The test's own display of 2560 x 1600, made the display of everything the
// test starts (DISPLAY) before the fixture connects to it: a base to list
// before the fixture's class.
struct TLargeDisplay {
    TLargeDisplay() : display("2560x1600x24", false) {
        if (const char* old = std::getenv("DISPLAY")) previous = old;
        if (!display.Name().empty()) setenv("DISPLAY", display.Name().c_str(), 1);
    }
    ~TLargeDisplay() {
        if (previous.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", previous.c_str(), 1);
    }
    TOwnDisplay display;
    std::string previous;
};

} // namespace zelkor::testing_support
