#pragma once
// Whether the extended xboard mode is on: off unless a configuration line "EXTENDED=1" in
// tolvane.cfg or the switch -x turns it on (frontend/xboardext.h has what it does).

#include <cstdint>

// 1 when the extended mode is on.
extern int32_t extendedMode;

// A configuration piece (leading blanks skipped): "EXTENDED" (any case), then anywhere after it
// "=" and a number (0 off, anything else on) or on/off, yes/no, true/false; another value is
// reported on standard error and changes nothing. Returns whether the piece was such a line.
bool ReadExtendedConfig(const char* piece);
// The switch -x with its value: off for "0" (or off, no, false), on for anything else (nothing
// included); a value that is neither a number nor such a word is reported on standard error.
void SetExtendedSwitch(const char* value);
