#include "engine/input.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "engine/core.h"
#include "platform/atomic.h"

namespace {

// Termination request from SIGTERM: the flag, and a pipe that wakes the input wait.
volatile sig_atomic_t terminateRequested = 0;
int wakePipe[2] = { -1, -1 };

// Bytes read from standard input and not yet handed out.
char inputBuffer[4096];
size_t inputStart = 0;
size_t inputEnd = 0;
bool inputEnded = false;

void OnTerminate(int)
{
    const int savedErrno = errno;
    terminateRequested = 1;
    AtomicExchange(abortSearch, 1); // a batch search on the main thread ends at once
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

// Waits until standard input can be read; false when termination was requested first.
bool WaitForInput()
{
    while (terminateRequested == 0) {
        pollfd watched[2] = { { STDIN_FILENO, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
        const int count = poll(watched, wakePipe[0] >= 0 ? 2 : 1, -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return true; // let read report the trouble
        }
        if (watched[0].revents != 0)
            return true;
    }
    return false;
}

// Refills the input buffer; false at the end of input or on a termination request.
bool FillInput()
{
    if (inputEnded || !WaitForInput())
        return false;
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, inputBuffer, sizeof inputBuffer);
        if (count > 0) {
            inputStart = 0;
            inputEnd = static_cast<size_t>(count);
            return true;
        }
        if (count < 0 && errno == EINTR)
            continue;
        inputEnded = true;
        return false;
    }
}

} // namespace

InputResult ReadInputLine(std::string& line, size_t bound)
{
    line.clear();
    if (terminateRequested != 0)
        return InputResult::End;
    bool sawAny = false;
    for (;;) {
        if (inputStart == inputEnd && !FillInput())
            return sawAny && terminateRequested == 0 ? InputResult::Line : InputResult::End;
        sawAny = true;
        const char* begin = inputBuffer + inputStart;
        const size_t available = inputEnd - inputStart;
        const void* found = std::memchr(begin, '\n', available);
        const size_t take = found != nullptr ? static_cast<const char*>(found) - begin : available;
        if (line.size() < bound)
            line.append(begin, take < bound - line.size() ? take : bound - line.size());
        inputStart += found != nullptr ? take + 1 : take;
        if (found != nullptr)
            break;
    }
    // A line is text: it ends at a NUL byte, as it does for every command that reads it.
    const size_t nul = line.find('\0');
    if (nul != std::string::npos)
        line.resize(nul);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return InputResult::Line;
}

void RestartInput()
{
    inputStart = 0;
    inputEnd = 0;
    inputEnded = false;
}

void InstallSignalHandlers()
{
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
        for (const int fd : wakePipe)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
    }
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}
