// Ending the program on Windows: a console's Ctrl+C, Ctrl+Break or close
// asks the program to quit in its ordinary way; when it has not ended within
// the grace time, or on a second request, it ends at once with the status a
// Ctrl+C gives. The game starts no child processes here (its message boxes
// are windows of its own), so there are none to end.
#include "platform/Termination.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace zelkor {

namespace {

constexpr UINT kInterruptedStatus = 0xC000013A;  // STATUS_CONTROL_C_EXIT

std::function<void()> quitRequest;
std::chrono::milliseconds graceTime{1500};
std::atomic<int> requests{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: break;
    default: return FALSE;
    }
    if (requests++ > 0) ExitProcess(kInterruptedStatus);
    if (quitRequest) quitRequest();
    // This runs on a thread of its own: the program ends in its ordinary way
    // meanwhile, or is ended here.
    std::this_thread::sleep_for(graceTime);
    ExitProcess(kInterruptedStatus);
}

} // namespace

int KillChildProcesses() { return 0; }

void InstallTerminationGuard(std::function<void()> requestQuit, std::chrono::milliseconds grace) {
    quitRequest = std::move(requestQuit);
    graceTime = grace;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

} // namespace zelkor
