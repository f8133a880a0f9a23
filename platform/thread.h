#pragma once
// Threads with a chosen stack size. A detached thread's body takes and returns nothing; whoever
// starts it learns of its end through a flag the body clears as its last act. A joinable thread
// (the search's helpers) runs a body on an argument and is waited for by JoinThread.

#include <cstddef>

using ThreadBody = void (*)();
using ThreadEntry = void (*)(void* argument);

// Starts body, or entry(argument), on a new detached thread whose stack has stackBytes bytes
// (raised to the system's minimum when smaller). Returns false when the thread could not be
// created.
[[nodiscard]] bool StartThread(ThreadBody body, size_t stackBytes);
[[nodiscard]] bool StartThread(ThreadEntry entry, void* argument, size_t stackBytes);

// The handle of a joinable thread (the system's thread id).
using ThreadHandle = unsigned long;

// Starts entry(argument) on a new joinable thread with a stack of stackBytes bytes (raised to
// the system's minimum); its handle goes to handle. false when the thread could not be created.
[[nodiscard]] bool StartJoinableThread(
    ThreadEntry entry, void* argument, size_t stackBytes, ThreadHandle& handle);
// Waits for the end of a joinable thread.
void JoinThread(ThreadHandle handle);
