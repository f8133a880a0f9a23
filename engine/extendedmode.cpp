/*
 * Turns the text of a configuration piece or a switch into one on/off flag. Both readers share a
 * parser but part ways on a bad value: the configuration leaves the flag as it was, the switch
 * sets it to on.
 */
#include "engine/extendedmode.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "engine/output.h"

int32_t extendedMode = 0;

namespace {

// 1 or 0 for a number (anything but 0 is on) or one of the words on, off, yes, no, true,
// false in any case; -1 for anything else.
int ReadOnOff(const std::string& text)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The number must fill the whole text: "1x" stops at the x, falls through to the words and
    // ends as -1.
    if (end != text.c_str() && *end == '\0')
        return number != 0 ? 1 : 0;
    for (const char* on : { "on", "yes", "true" })
        if (strcasecmp(text.c_str(), on) == 0)
            return 1;
    for (const char* off : { "off", "no", "false" })
        if (strcasecmp(text.c_str(), off) == 0)
            return 0;
    return -1;
}

const char* ModeName()
{
    return extendedMode != 0 ? "on" : "off";
}

} // namespace

bool ReadExtendedConfig(const char* piece)
{
    if (strncasecmp(piece, "EXTENDED", 8) != 0)
        return false;
    const char* equals = std::strchr(piece + 8, '=');
    // Without "=" the piece still counts as handled, silently and with the flag unchanged.
    if (equals == nullptr)
        return true;
    std::string value = equals + 1;
    while (!value.empty() && std::strchr(" \t\r\n", value.back()) != nullptr)
        value.pop_back();
    value.erase(0, value.find_first_not_of(" \t"));
    const int on = ReadOnOff(value);
    if (on < 0)
        Warn("tolvane.cfg: EXTENDED=" + value + " is not 0 or 1; the extended mode stays "
            + ModeName());
    else
        extendedMode = on;
    return true;
}

void SetExtendedSwitch(const char* value)
{
    // An empty value is caught first, since ReadOnOff would return -1 for it and cause a warning.
    const int on = *value == '\0' ? 1 : ReadOnOff(value);
    extendedMode = on == 0 ? 0 : 1;
    if (on < 0)
        Warn(std::string("-x") + value + ": not 0 or 1; the extended mode is on");
}
