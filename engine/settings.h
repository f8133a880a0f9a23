#pragma once
// The engine's settings: the values the front ends, the configuration and the switches set
// (engine/settingtable.h has how each is read and offered), and the readers of their words. The
// values a search reads are one record of 32-bit ints changed with interlocked exchanges, which
// the setting table's rows point into and each search copies once, as it starts.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "search/classic/root.h"
#include "search/modern/strength.h"
#include "search/modern/threads.h"

// ---- The values ----

// The threads the modern search thinks on, 1 (the default) to MAX_SEARCH_THREADS; the classic
// search thinks on one thread whatever the setting.
constexpr int MAX_SEARCH_THREADS = modern::MAX_THREADS;

// The modern search's table: the largest power of two of megabytes within the size asked (the
// Hash setting), up to MODERN_TABLE_MAX_MEGABYTES; until a size is asked, half as many entries
// as the classic table.
constexpr int MODERN_TABLE_MAX_MEGABYTES = 65536;

// The modern search's strength: with limitStrength on it plays at strengthElo
// (modern::STRENGTH_MIN_ELO to STRENGTH_MAX_ELO); with it off, a skillLevel below
// SKILL_LEVEL_FULL plays at that level's Elo. Full strength by default; the classic search
// always plays at full strength.
constexpr int SKILL_LEVEL_FULL = 20;

// The values a front end may change while a search runs and a search reads as it starts.
struct SettingValues {
    // 1: the engine may play from its own book.
    int32_t ownBookEnabled = 1;
    // 1: three hopeless scores in a row make the engine resign.
    int32_t resignEnabled = 1;
    // Which search thinks: SEARCH_CLASSIC (the default) or SEARCH_MODERN (search/request.h).
    int32_t searchKind = SEARCH_CLASSIC;
    // The modern search's threads (see MAX_SEARCH_THREADS).
    int32_t searchThreads = 1;
    // The modern table's size asked, in megabytes; 0 until one is.
    int32_t modernTableMegabytes = 0;
    // The lines the modern search shows, best first, each searched to the same depth: 1 (the
    // default) to modern::MAX_MULTI_PV. The classic search shows one.
    int32_t multiPvLines = 1;
    // UCI's UCI_AnalyseMode: 1 while the front end analyses (every go searches, none answers
    // from the book); UCI_ShowWDL: 1 to show the win, draw and loss chances with each score.
    int32_t analyseMode = 0;
    int32_t showWdl = 0;
    // The strength (see SKILL_LEVEL_FULL).
    int32_t limitStrength = 0;
    int32_t strengthElo = modern::STRENGTH_MAX_ELO;
    int32_t skillLevel = SKILL_LEVEL_FULL;
};

// The engine's values.
extern SettingValues settings;
// A copy of them as they are now, each read with AtomicRead: what one search goes by.
[[nodiscard]] SettingValues SettingsNow();

// Whether the configuration or a switch named the search; until then the UCI mode takes the
// modern search (TakeUciSearch in engine/settingtable.h).
extern bool searchNamed;
// 1 when the extended xboard mode is on: off unless a configuration line "EXTENDED=1" or the
// switch -x turns it on (frontend/xboardext.h has what it does).
extern int32_t extendedMode;
// Exponent of the transposition table size; 0 asks for the default size.
extern int hashBits;
// Tablebase folders, separated by "," or ";", as the tablebase kit reads them.
extern std::string tablebasePath;
// The book and the game log, as named by the switches -b and -l or the configuration; at start
// the book becomes the one found (current folder, then the program's, then the data folder).
extern std::string bookPath;
extern std::string logPath;
// Set once the tablebase kit has been started (whatever its outcome).
extern int tablebasesReady;

// The Elo of a skill level below SKILL_LEVEL_FULL: the range in even steps from its lowest.
[[nodiscard]] int SkillLevelElo(int level);
// The Elo the modern search plays at with values, or 0 for full strength.
[[nodiscard]] int PlayingElo(const SettingValues& values);

// ---- Value readers ----

// 1 when text is one of the words on, 0 when one of off (in any case), -1 otherwise.
[[nodiscard]] int ReadOnOffWord(const std::string& text, std::initializer_list<const char*> on,
    std::initializer_list<const char*> off);
// Reads an on/off value: 1, 0, true, false, on, off in any case; -1 for anything else.
[[nodiscard]] int ReadSwitchValue(const std::string& text);
// Reads a search name, CLASSIC or MODERN in any case: its SEARCH_ value, or -1.
[[nodiscard]] int ReadSearchKind(const char* text);
// The name of a SEARCH_ value, as the options show it.
[[nodiscard]] const char* SearchKindName(int kind);

// Reads an evaluation name for the modern search, HCE or NNUE in any case: its EVAL_ value
// (eval/nnue/network.h), or -1.
[[nodiscard]] int ReadEvalKind(const char* text);
// The name of an EVAL_ value, as the options show it.
[[nodiscard]] const char* EvalKindName(int kind);

// Reads a thread count (a whole number, blanks around it): the count, clamped to at most
// MAX_SEARCH_THREADS, or -1 for anything else (zero and below included). A count above the
// most gets a note in note ("cores 100 is above 64, the most; using 64" for the name "cores ").
[[nodiscard]] int ReadThreadCount(
    const std::string& text, const std::string& name, std::string& note);
// Sets the thread count; says once in the process's life, on standard error, that it has no
// effect while the classic search thinks (call it after the search setting changes too).
void SetThreadCount(int count);
void NoteThreadsWithoutEffect();
// The megabytes the modern search's table takes for a size asked (within the range).
[[nodiscard]] int64_t ModernTableMegabytes(int64_t megabytes);
