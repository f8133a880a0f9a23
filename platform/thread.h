#pragma once
// Detached threads with a chosen stack size. The body takes and returns nothing; whoever starts
// a thread learns of its end through a flag the body clears as its last act.

#include <cstddef>

using ThreadBody = void (*)();

// Starts body on a new detached thread whose stack has stackBytes bytes (raised to the
// system's minimum when smaller). Returns false when the thread could not be created.
[[nodiscard]] bool StartThread(ThreadBody body, size_t stackBytes);
