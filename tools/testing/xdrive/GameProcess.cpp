/*
 * Starts a program as a child with fork and execve, in its own process group, with standard error
 * sent to a temporary file and standard output sent to /dev/null. Running polls waitpid without
 * blocking and stores the exit status in status_ once the child is reaped; Wait, Signal and the
 * destructor all rely on it. The destructor kills the whole group, waits up to ten seconds for the
 * child to be reaped, and deletes the error file. GroupMembers reads /proc to find processes still
 * in the group.
 */
#include "tools/testing/xdrive/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

#include "tools/testing/xdrive/MachineLoad.h"

namespace zelkor::xdrive {

TGameProcess::TGameProcess(const std::string& program, const std::string& folder,
                           const std::vector<std::pair<std::string, std::string>>& set,
                           const std::vector<std::string>& unset, const std::vector<std::string>& args) {
    // The process id plus a running counter keeps each object's error file name distinct.
    static int counter = 0;
    errorFile_ = (std::filesystem::temp_directory_path() /
                  ("zelkor-game-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".err"))
                     .string();
    // The environment, prepared before the fork.
    std::vector<std::string> env;
    // Any variable named in `unset` or `set` is dropped here, and the `set` entries are appended
    // afterwards, so a replaced name appears only once.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& u : unset) drop |= name == u;
        for (const auto& s : set) drop |= name == s.first;
        if (!drop) env.push_back(entry);
    }
    for (const auto& s : set) env.push_back(s.first + "=" + s.second);
    std::vector<char*> envp;
    // envp and argv point into the env and words strings, which stay alive up to execve in the
    // child.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // Its own process group: whatever it forks (a message box) goes with it.
        setpgid(0, 0);
        // If the file cannot be opened, standard error stays as inherited.
        const int err = open(errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        // Exit code 126 means the folder change failed and 127 means execve failed; Wait reports
        // these as the status.
        if (chdir(folder.c_str()) != 0) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

TGameProcess::~TGameProcess() {
    // A negative process id sends the signal to the whole group.
    if (pid_ > 0) kill(-pid_, SIGKILL);
    if (Running()) Wait(std::chrono::seconds(10));
    std::remove(errorFile_.c_str());
}

bool TGameProcess::Running() {
    // A status_ of zero or more means the child was already reaped, so its status is never
    // overwritten.
    if (pid_ <= 0 || status_ >= 0) return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        // A child killed by signal 9 reports 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return done == 0;
}

int TGameProcess::Wait(std::chrono::milliseconds limit) {
    TLoadDeadline deadline(limit);
    while (Running()) {
        // Running is checked once more so that an exit during the last sleep still returns its
        // status.
        if (deadline.Passed()) return Running() ? -1 : status_;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

void TGameProcess::Signal(int signal) {
    // Only the child itself is signalled, not the rest of its group.
    if (Running()) kill(pid_, signal);
}

std::vector<int> TGameProcess::GroupMembers() const {
    std::vector<int> members;
    if (pid_ <= 0) return members;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", std::filesystem::directory_options::skip_permission_denied)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] < '0' || name[0] > '9') continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid pgrp ...", the name read past its last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0, group = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &parent, &group) != 3) continue;
        // Zombies are left out because they have exited and only wait to be reaped.
        if (group == pid_ && state != 'Z') members.push_back(std::stoi(name));
    }
    return members;
}

std::string TGameProcess::ErrorOutput() const {
    std::ifstream in(errorFile_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace zelkor::xdrive
