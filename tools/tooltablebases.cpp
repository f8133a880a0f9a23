/*
 * Checks a list of tablebase folders on disk and starts the tablebase kit, reporting a missing
 * folder or an empty find on standard error.
 */
#include "tools/tooltablebases.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "egtb/tablebase.h"
#include "tools/toolreport.h"

bool OpenToolTablebases(const char* command, const char* path)
{
    TablebaseStartup(path);
    if (!TablebasesAvailable())
        std::fprintf(stderr, "tolvane-tool: %s: no tablebases found in '%s'\n", command, path);
    return TablebasesAvailable();
}

bool CheckTablebaseFolders(const char* command, const char* path)
{
    const std::string list = path;
    size_t start = 0;
    // For "a;b" the start goes 0, 2, 4 and passes the size of 3, which ends the loop. Empty
    // entries, as in "a,,b", are skipped without an error.
    while (start <= list.size()) {
        size_t end = list.find_first_of(",;", start);
        if (end == std::string::npos)
            end = list.size();
        const std::string folder = list.substr(start, end - start);
        struct stat status { };
        if (!folder.empty() && (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))) {
            ToolError(command, "tablebase folder '" + folder + "': no such folder");
            return false;
        }
        start = end + 1;
    }
    return true;
}
