#pragma once
// The engine's settings in one table: each row is a setting, its kind and where it is read
// from (a tolvane.cfg line, a command-line switch, a UCI option, an option of the extended
// xboard mode), how its value is shown and offered, and the readers that change it. The
// configuration reader, the switch parser and both front ends' option lists walk this table,
// so a new setting is one row (and its readers). The values are in engine/settings.h; a row
// of one of the record's values points at it, and a plain number or switch needs no reader of
// its own to be shown, nor a plain switch to be set.

#include <cstdint>
#include <span>
#include <string>

#include "engine/settings.h"

// The configuration file's name.
constexpr const char* CONFIG_FILE = "tolvane.cfg";

enum class SettingKind : uint8_t {
    Check, // on or off: shown 1 or 0
    Spin, // a whole number within a range
    Combo, // one of a few names
    Path, // free text
    Button, // no value: an action
    Value, // read at start only, offered to no front end
};

class Game;

// Where a start-up value comes from, and the words that name it in a message: "tolvane.cfg:
// HASHTABLE=" for a configuration line, "-h" for a switch.
struct SettingSource {
    bool fromSwitch = false;
    std::string label;
};

// What a change asked by a front end came to: set (with perhaps a note to pass on, such as the
// size taken instead of the one asked), or no memory for it.
struct SettingOutcome {
    bool noMemory = false;
    std::string note;
};

// A front end's name for a setting and its place in that front end's list of options (the
// lists are shown in rising place; a setting with no name is not offered there).
struct OfferedName {
    const char* name = nullptr;
    int place = 0;
};

struct Setting {
    SettingKind kind = SettingKind::Value;
    const char* configKey = nullptr; // the keyword of a tolvane.cfg line; nullptr for none
    char switchLetter = 0; // the command-line switch; 0 for none
    // Switches of the files the engine opens first: read before the other switches.
    bool opensFiles = false;
    OfferedName uci = {};
    OfferedName xboard = {};
    // Changed only while no search runs (the front ends stop the search or refuse the change).
    bool needsIdle = false;
    // The value of settings, or the switch of the game, the setting is, if it is one.
    int32_t SettingValues::*value = nullptr;
    bool Game::*gameSwitch = nullptr;
    // The value now as the front ends show it, when it is not value's number (SettingNow).
    std::string (*current)() = nullptr;
    // A spin's range as offered; a combo's names, ended by nullptr.
    int (*low)() = nullptr;
    int (*high)() = nullptr;
    const char* const* choices = nullptr;
    // A start-up value (the text after "=", or the switch's glued value): read, with its own
    // warnings on standard error.
    void (*readAtStart)(const SettingSource& source, const char* text) = nullptr;
    // Is the text a value a front end may set? (checked before any search is stopped for it)
    bool (*accepts)(const std::string& text) = nullptr;
    // Sets an accepted value from a front end, when it is not value's switch (ApplySetting).
    SettingOutcome (*apply)(const std::string& text) = nullptr;
};

// The value of setting now as the front ends show it, in game ("1" or "0" for a check; "" for a
// button).
[[nodiscard]] std::string SettingNow(const Game& game, const Setting& setting);
// Sets setting to an accepted text from a front end, in game.
SettingOutcome ApplySetting(Game& game, const Setting& setting, const std::string& text);

// Every setting, in one table.
[[nodiscard]] std::span<const Setting> Settings();
// The setting a front end offers under name (any case); nullptr for none.
[[nodiscard]] const Setting* FindUciSetting(const std::string& name);
[[nodiscard]] const Setting* FindXboardSetting(const std::string& name);
// The settings a front end offers, in the order it lists them.
[[nodiscard]] std::span<const Setting* const> UciSettings();
[[nodiscard]] std::span<const Setting* const> XboardSettings();

// Reads one piece of a tolvane.cfg line (blanks before it skipped; ";" first starts a comment):
// a piece that starts with a setting's keyword, in any case, and has "=" after it gives that
// setting the text after the "="; of two keywords the piece starts with (EVAL and EVALFILE), the
// longer one's setting takes it. Any other piece but a blank one is said on standard error
// (naming fileName, with the nearest keyword for a key that is none) and ignored.
void ReadConfigPiece(const char* piece, const std::string& fileName = CONFIG_FILE);
// A word of the command line ("-L" with the value glued to the letter) given to the setting of
// that switch; the switches of the files are read on the first pass, the others on the second.
// Returns whether the word is a setting's switch.
bool ReadSettingSwitch(const char* word, bool firstPass);
// The letters of the settings' switches, in the table's order.
[[nodiscard]] std::string SettingSwitches();

// The UCI mode's search: the modern one, the stronger, unless the configuration or a switch
// named one. No search may run.
void TakeUciSearch();

// The tablebase folders: sets them and starts the tablebase kit on them. No search may run. A
// path the kit cannot take is refused with one line to the front end (Notify) that says why,
// the folders and tables staying as they were; false then.
bool SetTablebasePath(const std::string& path);
