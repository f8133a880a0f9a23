#include "platform/output.h"

#include <cerrno>
#include <string>
#include <unistd.h>

#include "platform/lock.h"

namespace {

Lock outputLock;
std::string pending; // lines held back, guarded by outputLock

// Writes all of text to standard output; gives up silently when the reader has gone.
void WriteAll(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
}

} // namespace

void SendOutput(std::string_view text, Flush flush)
{
    LockHolder holder(outputLock);
    if (flush == Flush::Later) {
        pending.append(text);
        return;
    }
    if (pending.empty()) {
        WriteAll(text);
        return;
    }
    pending.append(text);
    WriteAll(pending);
    pending.clear();
}
