#pragma once
// Opening the text files the engine is told to read (position and game files, its
// configuration): only regular files, so that a name that leads to a device or a pipe can
// neither block the command loop at its opening nor feed it without end.

#include <cstdio>
#include <string>

// Opens name for reading as std::fopen(name, "r") does, or returns nullptr when it cannot be
// opened or is not a regular file.
std::FILE* OpenRegularFileForReading(const char* name);

// The folder that holds the running program, without a trailing "/"; empty when it cannot be
// told.
std::string ExecutableFolder();
// Whether name can be opened for reading.
bool IsReadable(const std::string& name);
// The folder's absolute name with every link resolved; empty when it cannot be told.
std::string ResolvedPath(const std::string& name);
// Makes the folder and any missing folder above it (each readable by its owner only, as the
// user's state folders are). Returns whether the folder is there.
bool MakeFolders(const std::string& name);
