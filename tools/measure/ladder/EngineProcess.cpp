/*
 * Runs one engine as a child process joined by two pipes, one to its standard input and one from
 * its standard output. Output is read without blocking into a buffer and cut into lines. NextLine
 * and WaitFor add deadlines on top of TakeLine by polling the output descriptor. Send writes whole
 * lines. The destructor asks the engine to quit, then kills its process group.
 */
#include "tools/measure/ladder/EngineProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelkor::ladder {

TEngineProcess::TEngineProcess(const std::string& command) {
    // toChild carries our lines to the engine's standard input; fromChild carries its standard
    // output back to us.
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    pid_ = fork();
    if (pid_ < 0) {
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        // A group of its own: ending the engine ends whatever it started.
        setpgid(0, 0);
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec fails; the parent then sees the output close and Ended() turns
        // true.
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    // Reads must not block: ReadWaiting drains until read reports nothing waiting, then returns.
    fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    // Keeps these ends out of engines started later, so one engine's stdin pipe is not held open
    // by another child.
    fcntl(in_, F_SETFD, FD_CLOEXEC);
    fcntl(out_, F_SETFD, FD_CLOEXEC);
    // A write to an engine that ended must fail, not end this program.
    std::signal(SIGPIPE, SIG_IGN);
}

TEngineProcess::~TEngineProcess() {
    Send("quit");
    close(in_);
    int status = 0;
    // Polls up to 50 times 10 ms, about half a second, for the engine to leave after quit.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The engine itself has exited, but anything it started in its group is killed too.
            kill(-pid_, SIGKILL);  // what it left running
            close(out_);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    close(out_);
}

// Loops because write may take only part of the text. Since SIGPIPE is ignored, writing to an
// ended engine returns an error and gives false.
bool TEngineProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void TEngineProcess::ReadWaiting() {
    char chunk[4096];
    for (;;) {
        // Ends on EAGAIN, when nothing more is waiting, or on end of file (n == 0), which marks
        // the engine ended. EINTR is retried.
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) ended_ = true;
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

std::optional<std::string> TEngineProcess::TakeLine() {
    ReadWaiting();
    const size_t end = buffer_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    // Drops the carriage return of engines that end lines with CRLF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> TEngineProcess::NextLine(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // A line is taken before ended_ is checked, so lines buffered before end of file are still
        // handed out.
        if (std::optional<std::string> line = TakeLine()) return line;
        if (ended_) return std::nullopt;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd fd{out_, POLLIN, 0};
        // Sleeps until output arrives, the descriptor hangs up, or the time left runs out. The
        // loop then tries again.
        poll(&fd, 1, static_cast<int>(left));
    }
}

std::optional<std::string> TEngineProcess::WaitFor(const std::string& prefix, std::chrono::milliseconds limit) {
    // One deadline covers every line read, so a stream of other lines cannot stretch the wait past
    // `limit`.
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        std::optional<std::string> line = NextLine(std::max(left, std::chrono::milliseconds(0)));
        if (!line) return std::nullopt;
        // Matches only when the line starts with `prefix`; other lines are dropped.
        if (line->rfind(prefix, 0) == 0) return line;
    }
}

} // namespace zelkor::ladder
