/*
 * Holds the play settings' starting values and converts search names to and from them.
 */
#include "engine/playoptions.h"

#include <strings.h>

int32_t ownBookEnabled = 1;
int32_t resignEnabled = 1;
int32_t searchKind = SEARCH_CLASSIC;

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
    // Anything but SEARCH_MODERN, even -1, is named CLASSIC.
    return kind == SEARCH_MODERN ? "MODERN" : "CLASSIC";
}
