#pragma once
// Play settings a front end may turn on and off while the engine runs (read by the search
// thread and the book, written by the command loop with interlocked exchanges).

#include <cstdint>
#include <string>

#include "search/modern/threads.h"
#include "search/root.h"

// 1: the engine may play from its own book (the book reads it before each probe).
extern int32_t ownBookEnabled;
// 1: three hopeless scores in a row make the engine resign.
extern int32_t resignEnabled;

// Which search thinks: SEARCH_CLASSIC (the default) or SEARCH_MODERN (search/root.h).
extern int32_t searchKind;

// Reads a search name, CLASSIC or MODERN in any case: its SEARCH_ value, or -1.
[[nodiscard]] int ReadSearchKind(const char* text);
// The name of a SEARCH_ value, as the options show it.
[[nodiscard]] const char* SearchKindName(int kind);

// The threads the modern search thinks on, 1 (the default) to MAX_SEARCH_THREADS; the classic
// search thinks on one thread whatever the setting.
constexpr int MAX_SEARCH_THREADS = modern::MAX_THREADS;
extern int32_t searchThreads;

// Reads a thread count (a whole number, blanks around it): the count, clamped to at most
// MAX_SEARCH_THREADS, or -1 for anything else (zero and below included). A count above the
// most gets a note in note ("cores 100 is above 64, the most; using 64" for the name "cores ").
[[nodiscard]] int ReadThreadCount(
    const std::string& text, const std::string& name, std::string& note);
// Sets the thread count; says once in the process's life, on standard error, that it has no
// effect while the classic search thinks (call it after the search setting changes too).
void SetThreadCount(int count);
void NoteThreadsWithoutEffect();

// The modern search's table: the largest power of two of megabytes within the size asked (the
// Hash setting), up to MODERN_TABLE_MAX_MEGABYTES; until a size is asked, half as many entries
// as the classic table. modernTableMegabytes is the size asked, 0 until one is.
constexpr int MODERN_TABLE_MAX_MEGABYTES = 65536;
extern int32_t modernTableMegabytes;
// The megabytes the modern search's table takes for a size asked (within the range).
[[nodiscard]] int64_t ModernTableMegabytes(int64_t megabytes);
