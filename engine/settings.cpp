#include "engine/settings.h"

#include <strings.h>

int32_t ownBookEnabled = 1;
int32_t resignEnabled = 1;
int32_t searchKind = SEARCH_CLASSIC;
int32_t extendedMode = 0;
int hashBits = 0;
std::string tablebasePath;
std::string bookPath;
std::string logPath;
int tablebasesReady = 0;

int ReadSwitchValue(const std::string& text)
{
    for (const char* on : { "1", "true", "on" })
        if (strcasecmp(text.c_str(), on) == 0)
            return 1;
    for (const char* off : { "0", "false", "off" })
        if (strcasecmp(text.c_str(), off) == 0)
            return 0;
    return -1;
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
    return kind == SEARCH_MODERN ? "MODERN" : "CLASSIC";
}
