/*
 * Holds the engine's settings, copies them for a search and turns words and numbers into setting
 * values. The word and number readers change no setting and return -1 for text they do not take,
 * so a caller can check before it stores. The values in the record are read one at a time, so a
 * copy may mix values from before and after changes made meanwhile.
 */
#include "engine/settings.h"

#include <algorithm>
#include <strings.h>

#include "engine/output.h"
#include "eval/nnue/network.h"
#include "platform/atomic.h"
#include "platform/text.h"

SettingValues settings;
bool searchNamed = false;
int32_t extendedMode = 0;
int hashBits = 0;
std::string tablebasePath;
std::string bookPath;
std::string logPath;
int tablebasesReady = 0;

namespace {

// Whether the note that the classic search thinks on one thread was given.
bool threadsNoted = false;

} // namespace

// SettingsNow copies member by member: one left out would keep its default in the copy, whatever
// was set.
static_assert(sizeof(SettingValues) == 11 * sizeof(int32_t), "a new value belongs in SettingsNow");

SettingValues SettingsNow()
{
    SettingValues now;
    now.ownBookEnabled = AtomicRead(settings.ownBookEnabled);
    now.resignEnabled = AtomicRead(settings.resignEnabled);
    now.searchKind = AtomicRead(settings.searchKind);
    now.searchThreads = AtomicRead(settings.searchThreads);
    now.modernTableMegabytes = AtomicRead(settings.modernTableMegabytes);
    now.multiPvLines = AtomicRead(settings.multiPvLines);
    now.analyseMode = AtomicRead(settings.analyseMode);
    now.showWdl = AtomicRead(settings.showWdl);
    now.limitStrength = AtomicRead(settings.limitStrength);
    now.strengthElo = AtomicRead(settings.strengthElo);
    now.skillLevel = AtomicRead(settings.skillLevel);
    return now;
}

int ReadOnOffWord(const std::string& text, std::initializer_list<const char*> on,
    std::initializer_list<const char*> off)
{
    // Whole words are compared and nothing is trimmed, so " on" gives -1.
    for (const char* word : on)
        if (strcasecmp(text.c_str(), word) == 0)
            return 1;
    for (const char* word : off)
        if (strcasecmp(text.c_str(), word) == 0)
            return 0;
    return -1;
}

int ReadSwitchValue(const std::string& text)
{
    return ReadOnOffWord(text, { "1", "true", "on" }, { "0", "false", "off" });
}

int ReadSearchKind(const char* text)
{
    if (strcasecmp(text, "CLASSIC") == 0)
        return SEARCH_CLASSIC;
    if (strcasecmp(text, "MODERN") == 0)
        return SEARCH_MODERN;
    return -1;
}

const char* SearchKindName(int kind)
{
    // Any value other than SEARCH_MODERN is shown as CLASSIC.
    return kind == SEARCH_MODERN ? "MODERN" : "CLASSIC";
}

int ReadEvalKind(const char* text)
{
    if (strcasecmp(text, "HCE") == 0)
        return nnue::EVAL_HCE;
    if (strcasecmp(text, "NNUE") == 0)
        return nnue::EVAL_NNUE;
    return -1;
}

const char* EvalKindName(int kind)
{
    return kind == nnue::EVAL_NNUE ? "NNUE" : "HCE";
}

int ReadThreadCount(const std::string& text, const std::string& name, std::string& note)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    int64_t count = 0;
    // Blank text is caught first, as substr would throw on npos. The upper bound is INT64_MAX so
    // that a count above the most reaches the clamp below instead of giving -1.
    if (first == std::string::npos
        || !ReadWholeNumber(text.substr(first, last - first + 1), 1, INT64_MAX, count))
        return -1;
    note.clear();
    if (count > MAX_SEARCH_THREADS) {
        const std::string most = std::to_string(MAX_SEARCH_THREADS);
        note = name + std::to_string(count) + " is above " + most + ", the most; using " + most;
        count = MAX_SEARCH_THREADS;
    }
    return static_cast<int>(count);
}

void SetThreadCount(int count)
{
    AtomicExchange(settings.searchThreads, count);
    NoteThreadsWithoutEffect();
}

void NoteThreadsWithoutEffect()
{
    // An early return leaves threadsNoted unset: 4 threads set under the modern search are still
    // noted on a later change to the classic one.
    if (threadsNoted || AtomicRead(settings.searchThreads) <= 1
        || AtomicRead(settings.searchKind) != SEARCH_CLASSIC)
        return;
    threadsNoted = true;
    Warn(std::to_string(AtomicRead(settings.searchThreads))
        + " threads: the classic search thinks on one thread; the count is for the modern search");
}

int64_t ModernTableMegabytes(int64_t megabytes)
{
    int64_t taken = 1;
    // Doubles while the next size fits: 100 gives 64, 100000 gives 65536, and 0 or less gives 1.
    while (taken * 2 <= megabytes && taken * 2 <= MODERN_TABLE_MAX_MEGABYTES)
        taken *= 2;
    return taken;
}

int SkillLevelElo(int level)
{
    // The division drops any remainder, so the top level may fall short of STRENGTH_MAX_ELO;
    // PlayingElo returns 0 there instead.
    const int step = (modern::STRENGTH_MAX_ELO - modern::STRENGTH_MIN_ELO) / SKILL_LEVEL_FULL;
    return modern::STRENGTH_MIN_ELO + std::clamp(level, 0, SKILL_LEVEL_FULL) * step;
}

int PlayingElo(const SettingValues& values)
{
    // The limit comes first: while it is on, the skill level has no effect, and even the highest
    // Elo is returned as such, not as 0.
    if (values.limitStrength != 0)
        return values.strengthElo;
    return values.skillLevel < SKILL_LEVEL_FULL ? SkillLevelElo(values.skillLevel) : 0;
}
