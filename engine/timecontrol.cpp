#include "engine/timecontrol.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "engine/game.h"
#include "platform/lock.h"
#include "platform/ticks.h"

int movesPerControl = 6;
int baseSeconds = 60;
int incrementSeconds = 0;
int ownClock = 0;
int incrementMilliseconds = 0;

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

// Where the budget's one-second floor asks for more than the clock can give (a clock of a few
// seconds for many moves), one move may take at most this share of the clock left after the
// margin: numerator over denominator, 0 over anything for no such cap. Written by
// ComputeTimeBudget before the search starts, read when it starts.
struct ClockShare {
    int64_t numerator = 0;
    int64_t denominator = 1;
};
ClockShare clockShare;

// Sudden death without increment up to this base is played on a fixed share of the clock.
constexpr int SHORT_BASE_SECONDS = 420;
constexpr int SHORT_GAME_DIVISOR = 45;

// Reserves kept back on the clock in the other games.
constexpr int RESERVE_WITH_INCREMENT = 10;
constexpr int RESERVE_SHORT_BASE = 65;
constexpr int RESERVE_LONG_BASE = 110;
constexpr int LONG_BASE_SECONDS = 900;

// Without increment and under the floor, a move takes at most twice a 45th of the clock.
constexpr ClockShare SHORT_CLOCK_SHARE { 2, SHORT_GAME_DIVISOR };

void SetClockShare(ClockShare share)
{
    LockHolder holder(clockLock);
    clockShare = share;
}

// Share of the base time per move, by tens of full moves played.
constexpr int MOVE_DIVISORS[10] = { 30, 40, 50, 60, 70, 80, 90, 100, 110, 120 };

int Clamp(int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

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
        out = Clamp(negative ? -value : value);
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
    return static_cast<int>(seconds * 1000 + 0.5);
}

} // namespace

int SetLevel(const char* text)
{
    incrementSeconds = 0;
    incrementMilliseconds = 0;
    int minutes = 0;
    if (Contains(text, ':') && ReadMinutesSeconds(text, minutes) >= 3) {
        baseSeconds = Clamp(int64_t { minutes } * 60 + baseSeconds);
        incrementMilliseconds = ReadIncrementMilliseconds(text);
        return 0;
    }
    if (ReadMinutes(text, minutes) >= 2) {
        baseSeconds = Clamp(int64_t { minutes } * 60);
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

int DeadlineMargin(int clockMs)
{
    const int share = clockMs / DEADLINE_MARGIN_DIVISOR;
    if (share < DEADLINE_MARGIN_MIN_MS)
        return DEADLINE_MARGIN_MIN_MS;
    return share > DEADLINE_MARGIN_MAX_MS ? DEADLINE_MARGIN_MAX_MS : share;
}

bool BeginClockedSearch(uint32_t now, uint32_t& deadline)
{
    LockHolder holder(clockLock);
    if (!gameClock.known)
        return false;
    if (!gameClock.running) {
        gameClock.running = true;
        gameClock.runningSince = now;
    }
    const int64_t remaining
        = gameClock.remainingMs < LONGEST_CLOCK_MS ? gameClock.remainingMs : LONGEST_CLOCK_MS;
    int64_t allowed = remaining - DeadlineMargin(static_cast<int>(remaining));
    if (allowed < 0)
        allowed = 0;
    if (clockShare.numerator > 0)
        allowed = allowed * clockShare.numerator / clockShare.denominator;
    deadline = gameClock.runningSince + static_cast<uint32_t>(allowed);
    return true;
}

bool ReadClockMilliseconds(uint32_t now, int64_t& remaining)
{
    LockHolder holder(clockLock);
    if (!gameClock.known)
        return false;
    remaining = gameClock.remainingMs;
    if (gameClock.running)
        remaining -= static_cast<int32_t>(now - gameClock.runningSince);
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
    clockShare = ClockShare {};
    clockLagMs = 0;
}

void ComputeTimeBudget()
{
    const int64_t moves = movesPerControl;
    const int64_t base = baseSeconds;
    const int64_t increment = incrementSeconds;
    const int64_t clock = ownClock;
    const int64_t fullMovesPlayed = engine.gamePly / 2; // 0 at the start (ply -1)
    engine.depthLimit = DEPTH_UNLIMITED;
    ClockShare share;

    if (moves > 0) {
        // Spread the clock over the moves left in this control.
        const int64_t left = moves - (fullMovesPlayed % moves);
        int64_t t = (clock - 1) / left;
        if (t <= 1)
            t = 1;
        const int64_t cap = 2 * (base / moves);
        if (t >= cap)
            t = cap;
        if (t <= 1) {
            t = 1;
            if ((clock - 1) / left < 1 || cap < 1)
                share = { 1, left }; // less than a second a move: an even share to the control
        }
        SetClockShare(share);
        engine.timeTarget = engine.timeLimit = Clamp(t);
        if (left > 1)
            engine.timeLimit = Clamp(t + t / 2);
        return;
    }

    if (increment == 0 && base <= SHORT_BASE_SECONDS) {
        int64_t t = clock / SHORT_GAME_DIVISOR;
        if (t < 1)
            share = SHORT_CLOCK_SHARE;
        SetClockShare(share);
        if (t <= 1)
            t = 1;
        engine.timeTarget = engine.timeLimit = Clamp(t);
        if (t > 1)
            engine.timeLimit = Clamp(t + t / 2 + 1);
        return;
    }

    int64_t reserve = RESERVE_WITH_INCREMENT;
    if (increment <= 0)
        reserve = base < LONG_BASE_SECONDS ? RESERVE_SHORT_BASE : RESERVE_LONG_BASE;
    const int64_t tens = fullMovesPlayed >= 100 ? 9 : fullMovesPlayed / 10;
    int64_t t = (base - reserve) / MOVE_DIVISORS[tens];
    if (t <= 1)
        t = 1;
    int64_t target = increment + t;
    int64_t limit = target + target / 2 + 1;
    if (limit >= clock - reserve) {
        const int64_t rest = clock - reserve;
        target = limit = rest > increment ? rest : increment;
    }
    if (clock <= reserve) {
        target = limit = increment <= 1 ? 1 : increment;
        if (increment == 0)
            share = SHORT_CLOCK_SHARE; // a second a move from the reserve would run it out
    }
    SetClockShare(share);
    engine.timeTarget = Clamp(target);
    engine.timeLimit = Clamp(limit);
}

int SecondsOf(int64_t ms)
{
    const int64_t seconds = ms / 1000;
    return seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
}

void ComputeClockBudget(int64_t movesToGo, int64_t incrementMs, int64_t clockMs, int64_t baseMs)
{
    if (movesToGo > 0) {
        const int64_t left = movesToGo;
        int64_t t = (clockMs / 1000 - 1) / left;
        if (t <= 1)
            t = 1;
        engine.timeTarget = engine.timeLimit = Clamp(t);
        if (left > 1)
            engine.timeLimit = Clamp(t + t / 2);
        return;
    }
    movesPerControl = 0;
    baseSeconds = SecondsOf(baseMs);
    incrementSeconds = SecondsOf(incrementMs > 0 ? incrementMs : 0);
    ownClock = SecondsOf(clockMs);
    ComputeTimeBudget();
}

int64_t ClockShareMs(int64_t movesToGo, int64_t incrementMs, int64_t clockMs)
{
    int64_t parts = CLOCK_SHARE_PARTS;
    if (movesToGo > 0 && movesToGo < parts)
        parts = movesToGo < 2 ? 2 : movesToGo;
    return clockMs / parts + (incrementMs > 0 ? incrementMs / 2 : 0);
}

uint32_t ClockDeadline(uint32_t startTick, int64_t ms, int64_t shareMs)
{
    if (ms > LONGEST_CLOCK_MS)
        ms = LONGEST_CLOCK_MS;
    int64_t allowed = ms - DeadlineMargin(static_cast<int>(ms));
    if (allowed < ms / 4)
        allowed = ms / 4;
    if (shareMs < allowed)
        allowed = shareMs;
    return startTick + static_cast<uint32_t>(allowed);
}
