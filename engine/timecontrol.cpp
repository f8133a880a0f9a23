#include "engine/timecontrol.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/lock.h"
#include "platform/text.h"
#include "platform/ticks.h"

int movesPerControl = 6;
int baseSeconds = 60;
int incrementSeconds = 0;
int ownClock = 0;
int incrementMilliseconds = 0;
int batchSeconds = 60;

namespace {

// The engine's clock for the deadline, in milliseconds; guarded by clockLock.
struct GameClock {
    bool known = false;
    bool running = false; // runs from runningSince
    int64_t remainingMs = 0; // when it last stopped, or at its TIME line
    uint32_t runningSince = 0;
    bool counted = false; // a search's time came off remainingMs since the TIME line
};
Lock clockLock;
GameClock gameClock;
// The delay between the engine's count of its moves and the front end's clock, from the TIME
// lines of a game (under clockLock).
int64_t clockLagMs = 0;

// A cursor over a settings text with the reading rules of a "%d" conversion: leading white
// space skipped, an optional sign, at least one digit. Numbers too large for an int are
// clamped rather than overflowing.
struct NumberReader {
    const char* at;

    void SkipSpace()
    {
        while (
            *at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\v' || *at == '\f')
            ++at;
    }

    bool ReadInt(int& out)
    {
        SkipSpace();
        const char* p = at;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        if (*p < '0' || *p > '9')
            return false;
        int64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            if (value < INT64_C(1) << 40)
                value = value * 10 + (*p - '0');
            ++p;
        }
        out = ClampToInt(negative ? -value : value);
        at = p;
        return true;
    }

    bool Literal(char c)
    {
        if (*at != c)
            return false;
        ++at;
        return true;
    }
};

// "%d %d:%d %d": moves, minutes, seconds, increment. Returns the number of fields read.
int ReadMinutesSeconds(const char* text, int& minutes)
{
    NumberReader reader { text };
    if (!reader.ReadInt(movesPerControl))
        return 0;
    if (!reader.ReadInt(minutes))
        return 1;
    if (!reader.Literal(':') || !reader.ReadInt(baseSeconds))
        return 2;
    return reader.ReadInt(incrementSeconds) ? 4 : 3;
}

// "%d %d %d": moves, minutes, increment. Returns the number of fields read.
int ReadMinutes(const char* text, int& minutes)
{
    NumberReader reader { text };
    if (!reader.ReadInt(movesPerControl))
        return 0;
    if (!reader.ReadInt(minutes))
        return 1;
    return reader.ReadInt(incrementSeconds) ? 3 : 2;
}

bool Contains(const char* text, char c)
{
    for (; *text != '\0'; ++text)
        if (*text == c)
            return true;
    return false;
}

// The increment of a LEVEL text in milliseconds: its third field read as a decimal number of
// seconds, 0 when there is none or it is no number.
int ReadIncrementMilliseconds(const char* text)
{
    const char* p = text;
    for (int field = 0; field < 2; ++field) {
        while (*p == ' ' || *p == '\t')
            ++p;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
    }
    char* end = nullptr;
    const double seconds = std::strtod(p, &end);
    if (end == p || !(seconds > 0) || seconds > 1e6)
        return 0;
    return static_cast<int>(seconds * MILLISECONDS_PER_SECOND + 0.5);
}

} // namespace

int SetLevel(const char* text)
{
    incrementSeconds = 0;
    incrementMilliseconds = 0;
    int minutes = 0;
    if (Contains(text, ':') && ReadMinutesSeconds(text, minutes) >= 3) {
        baseSeconds = ClampToInt(int64_t { minutes } * 60 + baseSeconds);
        incrementMilliseconds = ReadIncrementMilliseconds(text);
        return 0;
    }
    if (ReadMinutes(text, minutes) >= 2) {
        baseSeconds = ClampToInt(int64_t { minutes } * 60);
        incrementMilliseconds = ReadIncrementMilliseconds(text);
        return 0;
    }
    return -1;
}

void SetClock(const char* line)
{
    SetClockAt(line, TickCount());
}

void SetClockAt(const char* line, uint32_t tick)
{
    NumberReader reader { line + 4 };
    int centiseconds = 0;
    if (!reader.ReadInt(centiseconds) || centiseconds == 0)
        return;
    if (line[0] != 'T')
        return;
    ownClock = centiseconds / 100;
    LockHolder holder(clockLock);
    const int64_t reported = int64_t { centiseconds } * 10;
    if (gameClock.known && gameClock.counted) {
        // The front end's clock against the engine's own count of the moves since the last TIME
        // line: what it took more is the delay of the pipes and the scheduler (a new control's
        // time, or a clock set by hand, falls outside and only lets the estimate fade).
        const int64_t lag = gameClock.remainingMs + incrementMilliseconds - reported;
        const int64_t faded = clockLagMs - clockLagMs / CLOCK_LAG_FADE;
        clockLagMs = lag >= 0 && lag <= CLOCK_LAG_MAX_MS ? std::max(lag, faded) : faded;
    }
    gameClock.counted = false;
    gameClock.known = true;
    gameClock.running = true; // the front end starts the clock as it sends the opponent's move
    gameClock.remainingMs = reported;
    gameClock.runningSince = tick;
}

SearchLimits ToldLimits(int gamePly, int depthPerMove, int secondsPerMove)
{
    SearchLimits limits;
    limits.depth = depthPerMove;
    if (secondsPerMove > 0)
        limits.moveTime = int64_t { secondsPerMove } * MILLISECONDS_PER_SECOND;
    limits.control.told = true;
    limits.control.moves = movesPerControl;
    limits.control.baseMs = int64_t { baseSeconds } * MILLISECONDS_PER_SECOND;
    limits.control.incrementMs = int64_t { incrementSeconds } * MILLISECONDS_PER_SECOND;
    limits.control.clockMs = int64_t { ownClock } * MILLISECONDS_PER_SECOND;
    limits.control.gamePly = gamePly;
    limits.increment[0] = limits.increment[1] = incrementMilliseconds;
    if (movesPerControl > 0) {
        const int fullMovesPlayed = gamePly < 0 ? 0 : gamePly / 2;
        limits.movesToGo = movesPerControl - fullMovesPlayed % movesPerControl;
    }
    return limits;
}

bool StartClock(uint32_t now, int side, SearchLimits& limits)
{
    LockHolder holder(clockLock);
    limits.moveDelayMs = clockLagMs;
    if (!gameClock.known)
        return false;
    if (!gameClock.running) {
        gameClock.running = true;
        gameClock.runningSince = now;
    }
    limits.time[side] = std::max<int64_t>(gameClock.remainingMs, 0); // past its flag: nothing left
    limits.startTick = gameClock.runningSince;
    return true;
}

void EndClockedSearch(uint32_t now)
{
    LockHolder holder(clockLock);
    if (!gameClock.known || !gameClock.running)
        return;
    gameClock.remainingMs -= static_cast<int32_t>(now - gameClock.runningSince);
    gameClock.running = false;
    gameClock.counted = true;
}

int64_t ClockLagMs()
{
    LockHolder holder(clockLock);
    return clockLagMs;
}

void ForgetClock()
{
    LockHolder holder(clockLock);
    gameClock = GameClock {};
    clockLagMs = 0;
}

SearchLimits BatchLimits(int gamePly)
{
    return ToldLimits(gamePly, 0, batchSeconds);
}
