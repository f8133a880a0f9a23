#include "engine/extendedmode.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/text.h"

int32_t extendedMode = 0;

bool ReadExtendedConfig(const char* piece)
{
    if (strncasecmp(piece, "EXTENDED", 8) != 0)
        return false;
    const char* equals = std::strchr(piece + 8, '=');
    if (equals == nullptr)
        return true;
    extendedMode = ReadLeadingNumber(equals + 1) != 0 ? 1 : 0;
    return true;
}

void SetExtendedSwitch(const char* value)
{
    extendedMode = std::strcmp(value, "0") == 0 ? 0 : 1;
}
