/*
 * Starts the engine as a child process wired to two pipes, and supplies the scratch directories,
 * text helpers and output capture that its tests use. Text goes out through Send, while whatever
 * the engine prints gathers in one growing buffer that WaitFor and WaitForLine search, so nothing
 * read is dropped between calls. Finish drains that buffer to the end of output, reaps the child
 * and records its status; the destructor kills a child that was never finished. Trouble is
 * reported as a non-fatal test failure, so callers still get a return value after one.
 */
#include "tests/engine/engineprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/output.h"

const char* const BANNER_LINE = "Tolvane 0.01 - a chess engine speaking the xboard protocol";

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string; path is set only on
    // success, and an empty path later tells the destructor that there is nothing to remove.
    if (mkdtemp(pattern.data()) != nullptr)
        path = pattern;
    EXPECT_FALSE(path.empty()) << "cannot create a temporary directory";
}

TempDir::~TempDir()
{
    if (path.empty())
        return;
    std::error_code ignored;
    // Owner rights are added back first, because a directory that a test made read-only could not
    // be emptied. Errors go to ignored, as a destructor must not throw.
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

void TempDir::Write(const std::string& name, const std::string& text) const
{
    std::ofstream file(File(name), std::ios::binary);
    file << text;
}

std::string TempDir::Read(const std::string& name) const
{
    std::ifstream file(File(name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool TempDir::Exists(const std::string& name) const
{
    return std::filesystem::exists(File(name));
}

EngineProcess::EngineProcess(const std::string& directory, const std::vector<std::string>& switches,
    uint64_t addressSpaceBytes)
{
    int input[2];
    int out[2];
    if (pipe(input) != 0 || pipe(out) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    pid = fork();
    if (pid == 0) {
        // Standard error stays the test's, so that sanitizer reports are seen.
        dup2(input[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // The child must drop its copy of input[1] in particular: while it held a write end of its
        // own standard input, it would never see end of file there.
        for (const int fd : { input[0], input[1], out[0], out[1] })
            close(fd);
        // Set-up failures in the child leave through _exit, which skips the exit handlers and
        // stream flushing inherited from the test process; Finish then returns 127.
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        const rlimit limit { addressSpaceBytes, addressSpaceBytes };
        if (addressSpaceBytes != 0 && setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(127);
        std::vector<std::string> words = { "tolvane" };
        words.insert(words.end(), switches.begin(), switches.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of words, so words has to be complete before this
        // loop and unchanged until execv.
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(TOLVANE_ENGINE_PATH, argv.data());
        _exit(127);
    }
    // The parent gives up the child's ends. If it kept out[1] open, reading from the engine would
    // never reach end of file and Finish could not tell that the output had ended.
    close(input[0]);
    close(out[1]);
    toEngine = input[1];
    fromEngine = out[0];
    fcntl(fromEngine, F_SETFL, O_NONBLOCK);
    if (pid < 0)
        ADD_FAILURE() << "fork failed";
}

EngineProcess::~EngineProcess()
{
    // The kill is followed by waitpid so that no zombie remains. A finished child is skipped,
    // since its pid has been reaped and may belong to another process.
    if (!finished && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (toEngine >= 0)
        close(toEngine);
    if (fromEngine >= 0)
        close(fromEngine);
}

void EngineProcess::Send(const std::string& text)
{
    size_t done = 0;
    // Keep reading while writing, so that a large input never deadlocks on full pipes.
    while (done < text.size() && toEngine >= 0) {
        pollfd watched[2] = { { toEngine, POLLOUT, 0 }, { fromEngine, POLLIN, 0 } };
        if (poll(watched, 2, 10000) <= 0) {
            ADD_FAILURE() << "engine does not read its input";
            return;
        }
        if (watched[1].revents != 0)
            ReadSome(0);
        if (watched[0].revents & POLLOUT) {
            const ssize_t n = write(toEngine, text.data() + done, text.size() - done);
            if (n < 0) {
                // An interrupted or momentarily impossible write is no failure: done is unchanged,
                // and the loop polls again with the same remainder.
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                ADD_FAILURE() << "engine closed its input";
                return;
            }
            done += static_cast<size_t>(n);
        } else if (watched[0].revents != 0) {
            ADD_FAILURE() << "engine closed its input";
            return;
        }
    }
}

bool EngineProcess::ReadSome(int milliseconds)
{
    pollfd watched = { fromEngine, POLLIN, 0 };
    if (poll(&watched, 1, milliseconds) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = read(fromEngine, buffer, sizeof buffer);
    // False covers end of output and read errors as well as a timeout, so it does not by itself
    // mean that the time is up.
    if (n <= 0)
        return false;
    output.append(buffer, static_cast<size_t>(n));
    return true;
}

bool EngineProcess::WaitFor(const std::string& text, int milliseconds)
{
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The search covers everything since the start, so text that arrived before the call succeeds
    // at once, even with a wait of 0.
    while (output.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The result is not needed: the loop searches the joined output again, which also finds a
        // text split across two reads, and then checks the deadline.
        ReadSome(static_cast<int>(left.count()));
    }
    return true;
}

bool EngineProcess::WaitForLine(
    const std::string& prefix, size_t& offset, std::string& line, int milliseconds)
{
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Whole lines from offset on: the first that begins with prefix.
        size_t start = offset;
        // An unfinished last line has no newline and is left for a later pass. With offset 0,
        // prefix "feature " and output "a\nfeature x\nfe", the line at 2 matches, line becomes
        // "feature x" and offset 12. On a timeout offset stays as it was.
        for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
            if (output.compare(start, prefix.size(), prefix) == 0) {
                line = output.substr(start, end - start);
                offset = end + 1;
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        ReadSome(static_cast<int>(left.count()));
    }
}

void EngineProcess::Signal(int signalNumber)
{
    if (pid > 0 && !finished)
        kill(pid, signalNumber);
}

void EngineProcess::CloseInput()
{
    if (toEngine >= 0)
        close(toEngine);
    // The -1 makes a second call harmless and makes a later Send do nothing.
    toEngine = -1;
}

int EngineProcess::Finish(int milliseconds, bool closeInput)
{
    if (closeInput)
        CloseInput();
    // A repeated call returns the stored status, which is still -1 if no child was ever started.
    if (finished || pid <= 0)
        return status;
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Output is drained before waiting for the exit, because an engine blocked on a full pipe
    // could not end.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ADD_FAILURE() << "engine did not end; output so far:\n" << output;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            finished = true;
            return status = -1;
        }
        pollfd watched = { fromEngine, POLLIN, 0 };
        // A timeout or an interrupted poll goes back to the deadline check, the one place that
        // gives up.
        if (poll(&watched, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fromEngine, buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EAGAIN)
            break;
    }
    int wait = 0;
    waitpid(pid, &wait, 0);
    finished = true;
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return status;
}

size_t LineStart(const std::string& text, size_t at)
{
    if (at == 0)
        return 0;
    // The search starts before at, so a newline at that position counts as the end of its own
    // line. In "ab\ncd", position 2 gives 0 and position 4 gives 3.
    const size_t newline = text.rfind('\n', at - 1);
    return newline == std::string::npos ? 0 : newline + 1;
}

void Sync(EngineProcess& process, int milliseconds)
{
    // The offset is taken before sending, so that a "feature " line from an earlier answer cannot
    // pass for this one.
    size_t offset = LineStart(process.Output(), process.Output().size());
    process.SendLine("protover 2");
    std::string line;
    EXPECT_TRUE(process.WaitForLine("feature ", offset, line, milliseconds)) << process.Output();
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Text after the last newline still counts as a line, while a final newline adds no empty one:
    // "a\n\nb" gives "a", "" and "b".
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string WordAfter(const std::string& line, const std::string& word)
{
    std::istringstream in(line);
    std::string token;
    // Whole words are compared, and the first match with a successor wins: in "depth 5 score cp
    // 12", the word "cp" gives "12".
    while (in >> token)
        if (token == word && in >> token)
            return token;
    return "";
}

ShellRun RunShell(const std::string& command, const std::string& errFile)
{
    ShellRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = SplitLines(text);
    // The file is read only after pclose has waited for the shell to end.
    if (std::filesystem::exists(errFile)) {
        std::ifstream in(errFile);
        std::ostringstream all;
        all << in.rdbuf();
        run.err = SplitLines(all.str());
    }
    return run;
}

std::vector<std::string> Transcript(
    const std::string& directory, const std::vector<std::string>& sent, int* status)
{
    EngineProcess process(directory);
    for (const std::string& line : sent)
        process.SendLine(line);
    const int result = process.Finish();
    if (status != nullptr)
        *status = result;
    std::vector<std::string> lines = SplitLines(process.Output());
    EXPECT_FALSE(lines.empty());
    // The expectation above does not leave the function, so this return keeps front() from being
    // called on an empty vector.
    if (lines.empty())
        return lines;
    EXPECT_EQ(lines.front(), BANNER_LINE);
    lines.erase(lines.begin());
    return lines;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs action with standard output on a pipe and returns what it wrote.
std::string CaptureOutput(const std::function<void()>& action)
{
    int captured[2];
    if (pipe(captured) != 0)
        return "pipe failed";
    const int saved = dup(STDOUT_FILENO);
    dup2(captured[1], STDOUT_FILENO);
    action();
    SendOutput("");
    // Restoring standard output also drops the pipe's write end held there. Once captured[1] is
    // closed too, the read loop below can meet end of file instead of waiting forever.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(captured[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(captured[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(captured[0]);
    return text;
}
