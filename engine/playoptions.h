#pragma once
// Play settings a front end may turn on and off while the engine runs (read by the search
// thread and the book, written by the command loop with interlocked exchanges).

#include <cstdint>

// 1: the engine may play from its own book (the book reads it before each probe).
extern int32_t ownBookEnabled;
// 1: the search running now is one the front end watches rather than a move it waits for
// (analysis, UCI "go infinite"): it searches a book position instead of answering from the book.
extern int32_t bookSkipped;
// 1: three hopeless scores in a row make the engine resign.
extern int32_t resignEnabled;
