#pragma once
// The command-loop targets' common ground (the plain and the extended xboard mode): a quick
// stand-in for the search plugged in as the engine core's search (it picks a legal move at once,
// with a score that now and then makes the engine resign, so that a session of many moves runs
// in microseconds; it does not ponder), a few position and game files in the target's folder,
// a log that goes nowhere, and the state a freshly started engine has.

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/types.h"
#include "search/request.h"

// Drawn from each session's input, so that the stand-in's choices repeat with the input.
extern uint32_t sessionSeed;

// The stand-in's pick in the game position: a legal move and a score, as the search's result
// (no move when there is none).
SearchResult FakeThink(SearchRequest& request);

// Once per process: the fixture files, the log, the stand-in search, the start clock settings.
void PrepareSessionOnce();

// The state a freshly started engine has when its command loop begins.
void ResetSession();

// Puts data on standard input for the engine's reader, from its start, and sets sessionSeed
// from it.
void FeedSession(const uint8_t* data, size_t size);

// A POSITION or PARTIE line names a file of the target's folder: slashes become underscores.
void KeepFileNamesLocal(std::string& line);
