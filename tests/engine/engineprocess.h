#pragma once
// Runs the real engine binary as a front end does: in a temporary working directory of its
// own (so configuration and log files never collide), with its standard input and output on
// pipes. Every wait is bounded; an engine that hangs is killed and the test fails.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

// A fresh directory under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

private:
    std::string path;
};

class EngineProcess {
public:
    // Starts the engine in directory with the given switches; it is invoked as "tolvane", so
    // its log is "tolvane.log" in that directory. A non-zero addressSpaceBytes limits the
    // engine's address space to it (RLIMIT_AS, set in the child before the engine starts).
    EngineProcess(const std::string& directory, const std::vector<std::string>& switches = {},
        uint64_t addressSpaceBytes = 0);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    void Send(const std::string& text); // written as is; add the newline yourself
    void SendLine(const std::string& line) { Send(line + "\n"); }
    // Reads until the output so far contains text; false when the wait timed out.
    bool WaitFor(const std::string& text, int milliseconds = 10000);
    // Reads until a whole line beginning with prefix starts at or after offset (a line start);
    // then line gets it without its end, offset moves past it, and the result is true.
    bool WaitForLine(
        const std::string& prefix, size_t& offset, std::string& line, int milliseconds = 10000);
    void Signal(int signalNumber);
    void CloseInput();
    // Closes the input (unless told not to), reads to the end of output and waits for the
    // exit; returns the exit status, or -1 when the engine had to be killed or died of a signal.
    int Finish(int milliseconds = 20000, bool closeInput = true);

    const std::string& Output() const { return output; }

private:
    bool ReadSome(int milliseconds);

    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    std::string output;
    int status = -1;
    bool finished = false;
};

// The start of the line that holds position at (the output's end when it ends a line).
size_t LineStart(const std::string& text, size_t at);

// Sends a command that is answered (protover) and waits for the answer: everything the engine
// wrote before reading it is in the output afterwards.
void Sync(EngineProcess& process, int milliseconds = 20000);

// The output lines of a run, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

// The word after word in a line of words (a UCI info line's field); "" when there is none.
std::string WordAfter(const std::string& line, const std::string& word);

// A shell command's exit status and its output lines, standard output and standard error apart.
struct ShellRun {
    int exitCode = -1; // -1 also when it could not be run or did not exit
    std::vector<std::string> out;
    std::vector<std::string> err;

    std::string LastLine() const { return out.empty() ? "" : out.back(); }
};

// Runs command through the shell, reading its standard output; its standard error must go to
// errFile (the command's own redirection), which is read back when it exists.
ShellRun RunShell(const std::string& command, const std::string& errFile);

// Runs the engine with no switches in directory, sends each line, ends the input, and returns
// the output lines after the banner line (which must come first). status gets the exit status.
std::vector<std::string> Transcript(
    const std::string& directory, const std::vector<std::string>& sent, int* status = nullptr);

// The whole of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// The banner line the engine prints at start.
extern const char* const BANNER_LINE;

// Runs action in this process with standard output on a pipe and returns what it wrote.
std::string CaptureOutput(const std::function<void()>& action);
