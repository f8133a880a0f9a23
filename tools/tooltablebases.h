#pragma once
// The tablebases of the tool's subcommands: the folders checked before the kit is started.

// Every folder of a tablebase list (separated by "," or ";") exists; otherwise says which one
// does not and fails.
bool CheckTablebaseFolders(const char* command, const char* path);

// Starts the tablebase kit on path; says on standard error when it found no tables there (the
// kit then answers every probe "unknown"). Whether tables were found.
bool OpenToolTablebases(const char* command, const char* path);
