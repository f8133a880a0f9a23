#include "engine/extendedmode.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "search/pv.h"

int32_t extendedMode = 0;

namespace {

// The extended mode's thinking lines show the real time.
void SetExtendedMode(int32_t on)
{
    extendedMode = on;
    thinkingCentiseconds = on;
}

} // namespace

bool ReadExtendedConfig(const char* piece)
{
    if (strncasecmp(piece, "EXTENDED", 8) != 0)
        return false;
    const char* equals = std::strchr(piece + 8, '=');
    if (equals == nullptr)
        return true;
    SetExtendedMode(std::strtol(equals + 1, nullptr, 10) != 0 ? 1 : 0);
    return true;
}

void SetExtendedSwitch(const char* value)
{
    SetExtendedMode(std::strcmp(value, "0") == 0 ? 0 : 1);
}
