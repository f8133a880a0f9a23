#include "engine/settingtable.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstring>
#include <strings.h>
#include <vector>

#include "egtb/tablebase.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/hashsize.h"
#include "engine/output.h"
#include "engine/settings.h"
#include "engine/timecontrol.h"
#include "eval/nnue/network.h"
#include "platform/atomic.h"
#include "platform/text.h"
#include "search/classic/tt.h"
#include "search/modern/request.h"
#include "search/modern/threads.h"

namespace {

// ---- Text ----

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// The text with blanks and the line end cut off at both ends.
std::string Trimmed(const char* text)
{
    std::string value = SkipBlanks(text);
    while (!value.empty() && std::strchr(" \t\r\n", value.back()) != nullptr)
        value.pop_back();
    return value;
}

// Whether text is blanks, an optional sign and digits, then nothing but blanks.
bool IsNumber(const char* text)
{
    const char* p = SkipBlanks(text);
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return Trimmed(p).empty();
}

// 1 or 0 for a number (anything but 0 is on) or one of the words on, off, yes, no, true,
// false in any case; -1 for anything else.
int ReadOnOff(const std::string& text)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() && *end == '\0')
        return number != 0 ? 1 : 0;
    return ReadOnOffWord(text, { "on", "yes", "true" }, { "off", "no", "false" });
}

// ---- Shared readers ----

// A value as the front ends show it: its number (1 or 0 for a switch).
std::string ValueText(int32_t& value)
{
    return std::to_string(AtomicRead(value));
}

bool AcceptsSwitchValue(const std::string& text)
{
    return ReadSwitchValue(text) >= 0;
}

bool AcceptsAnything(const std::string&)
{
    return true;
}

SettingOutcome SetFlag(int32_t& flag, const std::string& text)
{
    AtomicExchange(flag, ReadSwitchValue(text));
    return {};
}

// ---- Hash ----

std::string HashNow()
{
    return std::to_string(HashMegabytes());
}

// HASHTABLE= and -h give the table's exponent, the number the text starts with. A text that is
// not a number, or a number outside the sizes the table takes, is said with the size used.
void HashAtStart(const SettingSource& source, const char* text)
{
    hashBits = ReadLeadingNumber(text);
    const std::string said = source.label + Trimmed(text);
    const std::string low = std::to_string(TT_LOW_LIMIT_BITS);
    const std::string high = std::to_string(TT_MAX_BITS);
    const std::string fallback = "the table has its default size, 2^"
        + std::to_string(TT_DEFAULT_BITS) + " entries (" + low + " to " + high + " are taken)";
    if (!IsNumber(text) && hashBits == 0)
        Warn(said + " is not a number; " + fallback);
    else if (!IsNumber(text))
        Warn(said + " is not a number; read as " + std::to_string(hashBits));
    if (hashBits == 0 && !IsNumber(text))
        return;
    if (hashBits < TT_LOW_LIMIT_BITS)
        Warn(said + " is below " + low + ", the smallest; " + fallback);
    else if (hashBits > TT_MAX_BITS)
        Warn(said + " is above " + high + ", the most; using " + high);
}

// Any whole number: a size outside the range is taken as the nearest end of it, said so.
bool AcceptsHash(const std::string& text)
{
    int64_t megabytes = 0;
    return ReadClampedNumber(text, INT64_MIN, INT64_MAX, megabytes);
}

SettingOutcome SetHash(const std::string& text)
{
    int64_t megabytes = 0;
    [[maybe_unused]] const bool read = ReadClampedNumber(text, INT64_MIN, INT64_MAX, megabytes);
    SettingOutcome outcome;
    outcome.note = HashRangeNote(megabytes);
    outcome.noMemory
        = !ResizeHashTables(std::clamp<int64_t>(megabytes, HashMinMegabytes(), HashMaxMegabytes()));
    PrepareSearch();
    return outcome;
}

SettingOutcome ClearHash(const std::string&)
{
    ClearHashTable();
    modern::ClearTableOnAll();
    return {};
}

// ---- Search ----

constexpr const char* SEARCH_NAMES[] = { "CLASSIC", "MODERN", nullptr };

std::string SearchNow()
{
    return SearchKindName(AtomicRead(settings.searchKind));
}

// SEARCH= and -s: CLASSIC or MODERN in any case, blanks and a line end around it; any other
// word is said and leaves the setting as it is.
void SearchAtStart(const SettingSource& source, const char* text)
{
    const std::string value = Trimmed(text);
    const int kind = ReadSearchKind(value.c_str());
    if (kind < 0) {
        const std::string kept = searchNamed
            ? "the search stays " + SearchNow()
            : std::string("the default search thinks (CLASSIC; MODERN in the UCI mode)");
        Warn(source.label + value + " is no search (CLASSIC or MODERN); " + kept
            + "; nearest: " + NearestWord(value, { SEARCH_NAMES[0], SEARCH_NAMES[1] }));
        return;
    }
    AtomicExchange(settings.searchKind, kind);
    searchNamed = true;
}

bool AcceptsSearch(const std::string& text)
{
    return ReadSearchKind(text.c_str()) >= 0;
}

SettingOutcome SetSearch(const std::string& text)
{
    AtomicExchange(settings.searchKind, ReadSearchKind(text.c_str()));
    NoteThreadsWithoutEffect();
    PrepareSearch();
    return {};
}

// ---- The modern search's evaluation ----

constexpr const char* EVAL_NAMES[] = { "HCE", "NNUE", nullptr };
constexpr const char* BUILTIN_NETWORK = "built-in";

std::string EvalNow()
{
    return EvalKindName(AtomicRead(nnue::modernEvalKind));
}

// EVAL= and -w: HCE or NNUE in any case; another word is said and leaves the setting.
void EvalAtStart(const SettingSource& source, const char* text)
{
    const std::string word = Trimmed(text);
    const int kind = ReadEvalKind(word.c_str());
    if (kind < 0) {
        Warn(source.label + word + " is not HCE or NNUE; the modern search evaluates with "
            + EvalKindName(AtomicRead(nnue::modernEvalKind)));
        return;
    }
    AtomicExchange(nnue::modernEvalKind, kind);
}

bool AcceptsEval(const std::string& text)
{
    return ReadEvalKind(text.c_str()) >= 0;
}

// The table's evaluations are of the evaluation it was filled with: a change forgets them.
SettingOutcome SetEval(const std::string& text)
{
    const int kind = ReadEvalKind(text.c_str());
    if (AtomicExchange(nnue::modernEvalKind, kind) != kind)
        modern::ClearTableOnAll();
    return {};
}

std::string EvalFileNow()
{
    return nnue::ActiveNetworkName();
}

// A network file in use from now on ("built-in" or nothing: the built-in network); a file that
// cannot be read is said in one line and the network stays. false when it was refused.
bool UseNetworkFile(const std::string& name, std::string& why)
{
    if (name.empty() || name == BUILTIN_NETWORK) {
        nnue::UseBuiltinNetwork();
        return true;
    }
    return nnue::LoadActiveNetwork(name, why);
}

// EVALFILE= is trimmed; -n takes the glued value as it is.
void EvalFileAtStart(const SettingSource& source, const char* text)
{
    std::string why;
    if (!UseNetworkFile(source.fromSwitch ? std::string(text) : Trimmed(text), why))
        Warn(why + " (" + source.label + ")");
}

SettingOutcome SetEvalFile(const std::string& text)
{
    SettingOutcome outcome;
    if (UseNetworkFile(Trimmed(text.c_str()), outcome.note))
        modern::ClearTableOnAll();
    return outcome;
}

// ---- Threads ----

int One()
{
    return 1;
}

int MostThreads()
{
    return MAX_SEARCH_THREADS;
}

// THREADS= and -c: a count within range, or one above the most (said so, the most taken);
// anything else is said and ignored.
void ThreadsAtStart(const SettingSource& source, const char* text)
{
    std::string note;
    const int count = ReadThreadCount(Trimmed(text), source.label, note);
    if (count < 0) {
        Warn(source.label + Trimmed(text) + " is no thread count (1 to "
            + std::to_string(MAX_SEARCH_THREADS) + "); the search keeps "
            + std::to_string(AtomicRead(settings.searchThreads)));
        return;
    }
    if (!note.empty())
        Warn(note);
    AtomicExchange(settings.searchThreads, count);
}

bool AcceptsThreads(const std::string& text)
{
    std::string note;
    return ReadThreadCount(text, "", note) >= 1;
}

// UCI's Threads: from the next search on; a count above the most is taken as the most, said.
SettingOutcome SetThreads(const std::string& text)
{
    SettingOutcome outcome;
    SetThreadCount(ReadThreadCount(text, "Threads ", outcome.note));
    PrepareSearch();
    return outcome;
}

// ---- Lines ----

int MostLines()
{
    return modern::MAX_MULTI_PV;
}

// A whole number of at least 1 (a count above the most is met by SetMultiPv's note).
bool AcceptsLines(const std::string& text)
{
    int64_t lines = 0;
    return ReadWholeNumber(text, INT64_MIN, INT64_MAX, lines) && lines >= 1;
}

// MultiPV: from the next search on; a count above the most is taken as the most, said.
SettingOutcome SetMultiPv(const std::string& text)
{
    int64_t lines = 0;
    [[maybe_unused]] const bool read = ReadWholeNumber(text, 1, INT64_MAX, lines);
    SettingOutcome outcome;
    if (lines > modern::MAX_MULTI_PV) {
        const std::string most = std::to_string(modern::MAX_MULTI_PV);
        outcome.note = "MultiPV " + std::to_string(lines) + " is above " + most
            + ", the most; using " + most;
        lines = modern::MAX_MULTI_PV;
    }
    AtomicExchange(settings.multiPvLines, static_cast<int32_t>(lines));
    return outcome;
}

// ---- Strength ----

int LeastElo()
{
    return modern::STRENGTH_MIN_ELO;
}

int MostElo()
{
    return modern::STRENGTH_MAX_ELO;
}

bool AcceptsWholeNumber(const std::string& text)
{
    int64_t value = 0;
    return ReadWholeNumber(text, INT64_MIN, INT64_MAX, value);
}

// An Elo outside the range is taken as its nearest end; the note says so ("" when within).
int32_t EloWithin(int64_t elo, std::string& note)
{
    const int64_t taken
        = std::clamp<int64_t>(elo, modern::STRENGTH_MIN_ELO, modern::STRENGTH_MAX_ELO);
    if (taken != elo)
        note = "Elo " + std::to_string(elo) + " is " + (elo < taken ? "below" : "above")
            + " the range " + std::to_string(modern::STRENGTH_MIN_ELO) + " to "
            + std::to_string(modern::STRENGTH_MAX_ELO) + "; using " + std::to_string(taken);
    return static_cast<int32_t>(taken);
}

// UCI's UCI_Elo: the Elo played at while UCI_LimitStrength is on.
SettingOutcome SetElo(const std::string& text)
{
    int64_t elo = 0;
    [[maybe_unused]] const bool read = ReadWholeNumber(text, INT64_MIN, INT64_MAX, elo);
    SettingOutcome outcome;
    AtomicExchange(settings.strengthElo, EloWithin(elo, outcome.note));
    return outcome;
}

// ELO= and -e: an Elo limits the strength to it (one outside the range is taken as its nearest
// end, said); 0 gives full strength; anything else is said and changes nothing.
void EloAtStart(const SettingSource& source, const char* text)
{
    int64_t elo = 0;
    if (!ReadWholeNumber(Trimmed(text), INT64_MIN, INT64_MAX, elo)) {
        Warn(source.label + Trimmed(text) + " is no Elo ("
            + std::to_string(modern::STRENGTH_MIN_ELO) + " to "
            + std::to_string(modern::STRENGTH_MAX_ELO)
            + ", or 0 for full strength); the strength stays as it is");
        return;
    }
    if (elo == 0) {
        AtomicExchange(settings.limitStrength, 0);
        return;
    }
    std::string note;
    AtomicExchange(settings.strengthElo, EloWithin(elo, note));
    AtomicExchange(settings.limitStrength, 1);
    if (!note.empty())
        Warn(source.label + Trimmed(text) + ": " + note);
}

int NoSkill()
{
    return 0;
}

int FullSkill()
{
    return SKILL_LEVEL_FULL;
}

// Skill Level: a level outside 0 to SKILL_LEVEL_FULL is taken as its nearest end, said.
SettingOutcome SetSkillLevel(const std::string& text)
{
    int64_t level = 0;
    [[maybe_unused]] const bool read = ReadWholeNumber(text, INT64_MIN, INT64_MAX, level);
    SettingOutcome outcome;
    const int64_t taken = std::clamp<int64_t>(level, 0, SKILL_LEVEL_FULL);
    if (taken != level)
        outcome.note = "Skill Level " + std::to_string(level) + " is outside 0 to "
            + std::to_string(SKILL_LEVEL_FULL) + "; using " + std::to_string(taken);
    AtomicExchange(settings.skillLevel, static_cast<int32_t>(taken));
    return outcome;
}

// ---- Play flags ----

std::string PonderNow()
{
    return ValueText(ponderEnabled);
}

SettingOutcome SetPonder(const std::string& text)
{
    return SetFlag(ponderEnabled, text);
}

// UCI's Ponder: the front end decides when the engine ponders; the value is only checked.
std::string Off()
{
    return "0";
}

SettingOutcome Ignore(const std::string&)
{
    return {};
}

// ---- Tablebases ----

std::string TablebaseNow()
{
    return tablebasePath;
}

// TABLEBASE= keeps the text from its first non-blank to the line end (a CR LF end included);
// -d takes the glued value as it is.
void TablebaseAtStart(const SettingSource& source, const char* text)
{
    if (source.fromSwitch) {
        tablebasePath = text;
        return;
    }
    std::string path = SkipBlanks(text);
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    if (!path.empty() && path.back() == '\r') // a file written with CR LF line ends
        path.pop_back();
    tablebasePath = path;
}

SettingOutcome SetTablebases(const std::string& text)
{
    [[maybe_unused]] const bool taken = SetTablebasePath(text);
    return {};
}

// ---- Start-up values ----

// EXTENDED=: a number (0 off, anything else on) or on/off, yes/no, true/false; another value is
// reported and changes nothing. -x: see SetExtendedSwitch.
void ExtendedAtStart(const SettingSource& source, const char* text)
{
    if (source.fromSwitch) {
        // -x, -x0 and -x1, or a word: a number other than 0 and 1 is a mistyped switch.
        const std::string value = text;
        const int on = value.empty() || value == "1"
            ? 1
            : (value == "0"
                    ? 0
                    : ReadOnOffWord(value, { "on", "yes", "true" }, { "off", "no", "false" }));
        extendedMode = on == 0 ? 0 : 1;
        if (on < 0)
            Warn(source.label + text + ": not 0 or 1; the extended mode is on (nearest: -x, -x0)");
        return;
    }
    const std::string value = Trimmed(text);
    const int on = ReadOnOff(value);
    if (on < 0)
        Warn(source.label + value + " is not 0 or 1; the extended mode stays "
            + (extendedMode != 0 ? "on" : "off"));
    else
        extendedMode = on;
}

// BOOKFILE= and LOGFILE= are trimmed; -b and -l are taken as they are.
void FileAtStart(std::string& path, const SettingSource& source, const char* text)
{
    path = source.fromSwitch ? std::string(text) : Trimmed(text);
}

void BookAtStart(const SettingSource& source, const char* text)
{
    FileAtStart(bookPath, source, text);
}

void LogAtStart(const SettingSource& source, const char* text)
{
    FileAtStart(logPath, source, text);
}

// -tN: N seconds per move in batch mode.
void MoveTimeAtStart(const SettingSource&, const char* text)
{
    const int seconds = ReadLeadingNumber(text);
    if (seconds > 0) {
        batchSeconds = seconds;
        return;
    }
    SendOutput("temps??\n");
    Warn(std::string("-t") + text + " is no number of seconds above 0; a batch search keeps "
        + std::to_string(batchSeconds) + " seconds a move");
}

// ---- The table ----

using K = SettingKind;

// One row per setting, in no particular order: each front end lists its options by rising
// place (spaced by ten, so that a new option can go between two).
constexpr Setting SETTINGS[] = {
    { .kind = K::Spin,
        .configKey = "HASHTABLE",
        .switchLetter = 'h',
        .uci = { "Hash", 10 },
        .xboard = { "Hash", 10 },
        .needsIdle = true,
        .current = HashNow,
        .low = HashMinMegabytes,
        .high = HashMaxMegabytes,
        .readAtStart = HashAtStart,
        .accepts = AcceptsHash,
        .apply = SetHash },
    { .kind = K::Check,
        .uci = { "Ponder", 20 },
        .current = Off,
        .accepts = AcceptsSwitchValue,
        .apply = Ignore },
    { .kind = K::Combo,
        .configKey = "SEARCH",
        .switchLetter = 's',
        .uci = { "Search", 30 },
        .xboard = { "Search", 60 },
        .needsIdle = true,
        .value = &SettingValues::searchKind,
        .current = SearchNow,
        .choices = SEARCH_NAMES,
        .readAtStart = SearchAtStart,
        .accepts = AcceptsSearch,
        .apply = SetSearch },
    { .kind = K::Path,
        .configKey = "EVALFILE",
        .switchLetter = 'n',
        .uci = { "EvalFile", 33 },
        .xboard = { "EvalFile", 64 },
        .needsIdle = true,
        .current = EvalFileNow,
        .readAtStart = EvalFileAtStart,
        .accepts = AcceptsAnything,
        .apply = SetEvalFile },
    { .kind = K::Combo,
        .configKey = "EVAL",
        .switchLetter = 'w',
        .uci = { "Eval", 32 },
        .xboard = { "Eval", 62 },
        .needsIdle = true,
        .current = EvalNow,
        .choices = EVAL_NAMES,
        .readAtStart = EvalAtStart,
        .accepts = AcceptsEval,
        .apply = SetEval },
    { .kind = K::Spin,
        .configKey = "THREADS",
        .switchLetter = 'c',
        .uci = { "Threads", 35 },
        .needsIdle = true,
        .value = &SettingValues::searchThreads,
        .low = One,
        .high = MostThreads,
        .readAtStart = ThreadsAtStart,
        .accepts = AcceptsThreads,
        .apply = SetThreads },
    { .kind = K::Spin,
        .uci = { "MultiPV", 37 },
        .xboard = { "MultiPV", 55 },
        .needsIdle = true,
        .value = &SettingValues::multiPvLines,
        .low = One,
        .high = MostLines,
        .accepts = AcceptsLines,
        .apply = SetMultiPv },
    { .kind = K::Spin,
        .uci = { "Skill Level", 80 },
        .xboard = { "SkillLevel", 58 },
        .value = &SettingValues::skillLevel,
        .low = NoSkill,
        .high = FullSkill,
        .accepts = AcceptsWholeNumber,
        .apply = SetSkillLevel },
    { .kind = K::Check,
        .uci = { "UCI_LimitStrength", 72 },
        .xboard = { "LimitStrength", 56 },
        .value = &SettingValues::limitStrength,
        .accepts = AcceptsSwitchValue },
    { .kind = K::Spin,
        .configKey = "ELO",
        .switchLetter = 'e',
        .uci = { "UCI_Elo", 75 },
        .xboard = { "Elo", 57 },
        .value = &SettingValues::strengthElo,
        .low = LeastElo,
        .high = MostElo,
        .readAtStart = EloAtStart,
        .accepts = AcceptsWholeNumber,
        .apply = SetElo },
    { .kind = K::Check,
        .uci = { "UCI_AnalyseMode", 38 },
        .value = &SettingValues::analyseMode,
        .accepts = AcceptsSwitchValue },
    { .kind = K::Check,
        .uci = { "UCI_ShowWDL", 39 },
        .value = &SettingValues::showWdl,
        .accepts = AcceptsSwitchValue },
    { .kind = K::Check,
        .uci = { "OwnBook", 40 },
        .xboard = { "OwnBook", 20 },
        .value = &SettingValues::ownBookEnabled,
        .accepts = AcceptsSwitchValue },
    { .kind = K::Check,
        .xboard = { "Ponder", 30 },
        .current = PonderNow,
        .accepts = AcceptsSwitchValue,
        .apply = SetPonder },
    { .kind = K::Check,
        .xboard = { "Resign", 40 },
        .value = &SettingValues::resignEnabled,
        .accepts = AcceptsSwitchValue },
    { .kind = K::Path,
        .configKey = "TABLEBASE",
        .switchLetter = 'd',
        .uci = { "GaviotaTbPath", 50 },
        .xboard = { "TablebasePath", 50 },
        .needsIdle = true,
        .current = TablebaseNow,
        .readAtStart = TablebaseAtStart,
        .accepts = AcceptsAnything,
        .apply = SetTablebases },
    { .kind = K::Button,
        .uci = { "Clear Hash", 60 },
        .needsIdle = true,
        .accepts = AcceptsAnything,
        .apply = ClearHash },
    { .kind = K::Check,
        .uci = { "UCI_Chess960", 70 },
        .needsIdle = true,
        .gameSwitch = &Game::chess960,
        .accepts = AcceptsSwitchValue },
    { .configKey = "EXTENDED", .switchLetter = 'x', .readAtStart = ExtendedAtStart },
    { .configKey = "BOOKFILE",
        .switchLetter = 'b',
        .opensFiles = true,
        .readAtStart = BookAtStart },
    { .configKey = "LOGFILE", .switchLetter = 'l', .opensFiles = true, .readAtStart = LogAtStart },
    { .switchLetter = 't', .readAtStart = MoveTimeAtStart },
};

constexpr size_t SETTING_COUNT = sizeof SETTINGS / sizeof SETTINGS[0];

using Offered = std::array<const Setting*, SETTING_COUNT>;

// The settings a front end names, in rising place; the rest of the array is nullptr.
Offered ListOffered(OfferedName Setting::*frontEnd, size_t& count)
{
    Offered list {};
    count = 0;
    for (const Setting& setting : SETTINGS)
        if ((setting.*frontEnd).name != nullptr)
            list[count++] = &setting;
    std::stable_sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count),
        [frontEnd](const Setting* a, const Setting* b) {
            return (a->*frontEnd).place < (b->*frontEnd).place;
        });
    return list;
}

// The text without its blanks: the names are matched so, which keeps the older names with
// blanks ("Own book", "Tablebase path") readable.
std::string WithoutBlanks(const std::string& text)
{
    std::string kept;
    for (const char c : text)
        if (c != ' ')
            kept += c;
    return kept;
}

const Setting* FindOffered(OfferedName Setting::*frontEnd, const std::string& name)
{
    const std::string asked = WithoutBlanks(name);
    for (const Setting& setting : SETTINGS)
        if ((setting.*frontEnd).name != nullptr
            && strcasecmp(WithoutBlanks((setting.*frontEnd).name).c_str(), asked.c_str()) == 0)
            return &setting;
    return nullptr;
}

} // namespace

std::span<const Setting> Settings()
{
    return SETTINGS;
}

std::string SettingNow(const Game& game, const Setting& setting)
{
    if (setting.current != nullptr)
        return setting.current();
    if (setting.value != nullptr)
        return ValueText(settings.*setting.value);
    if (setting.gameSwitch != nullptr)
        return game.*setting.gameSwitch ? "1" : "0";
    return "";
}

SettingOutcome ApplySetting(Game& game, const Setting& setting, const std::string& text)
{
    if (setting.apply != nullptr)
        return setting.apply(text);
    if (setting.gameSwitch != nullptr) {
        game.*setting.gameSwitch = ReadSwitchValue(text) == 1;
        return {};
    }
    assert(setting.value != nullptr);
    return SetFlag(settings.*setting.value, text);
}

const Setting* FindUciSetting(const std::string& name)
{
    return FindOffered(&Setting::uci, name);
}

const Setting* FindXboardSetting(const std::string& name)
{
    return FindOffered(&Setting::xboard, name);
}

std::span<const Setting* const> UciSettings()
{
    static size_t count = 0;
    static const Offered list = ListOffered(&Setting::uci, count);
    return { list.data(), count };
}

std::span<const Setting* const> XboardSettings()
{
    static size_t count = 0;
    static const Offered list = ListOffered(&Setting::xboard, count);
    return { list.data(), count };
}

void ReadConfigPiece(const char* piece, const std::string& fileName)
{
    const char* p = SkipBlanks(piece);
    const std::string line = Trimmed(p);
    if (*p == ';' || line.empty())
        return;
    // The longest keyword the piece starts with (EVALFILE, not EVAL, for "EVALFILE=").
    std::vector<std::string> keys;
    const Setting* found = nullptr;
    size_t length = 0;
    for (const Setting& setting : SETTINGS) {
        if (setting.configKey == nullptr)
            continue;
        keys.emplace_back(setting.configKey);
        const size_t keyLength = std::strlen(setting.configKey);
        if (keyLength > length && strncasecmp(p, setting.configKey, keyLength) == 0) {
            found = &setting;
            length = keyLength;
        }
    }
    if (found != nullptr) {
        const char* equals = std::strchr(p + length, '=');
        if (equals != nullptr)
            found->readAtStart({ false, fileName + ": " + found->configKey + "=" }, equals + 1);
        else
            Warn(fileName + ": " + line + ": no \"=\" after " + found->configKey
                + "; the line is ignored");
        return;
    }
    // The key as written: up to the "=", a blank or the line's end.
    const std::string key = line.substr(0, line.find_first_of("= \t"));
    Warn(fileName + ": " + line + ": " + key
        + " is no key; the line is ignored (nearest: " + NearestWord(key, keys) + ")");
}

bool ReadSettingSwitch(const char* word, bool firstPass)
{
    if (word[0] != '-' || word[1] == '\0')
        return false;
    bool known = false;
    for (const Setting& setting : SETTINGS) {
        if (setting.switchLetter != word[1])
            continue;
        known = true;
        if (setting.opensFiles == firstPass)
            setting.readAtStart({ true, std::string("-") + word[1] }, word + 2);
    }
    return known;
}

std::string SettingSwitches()
{
    std::string letters;
    for (const Setting& setting : SETTINGS)
        if (setting.switchLetter != 0)
            letters += setting.switchLetter;
    return letters;
}

void TakeUciSearch()
{
    if (searchNamed)
        return;
    AtomicExchange(settings.searchKind, SEARCH_MODERN);
    PrepareSearch();
}

bool SetTablebasePath(const std::string& path)
{
    const std::string fault = TablebasePathFault(path.c_str());
    if (!fault.empty()) {
        Notify(fault + "; the tablebases stay as they were");
        return false;
    }
    tablebasePath = path;
    [[maybe_unused]] const int started = TablebaseStartup(tablebasePath.c_str());
    tablebasesReady = 1;
    return true;
}
