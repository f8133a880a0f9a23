#include "tools/nnue_command.h"

#include <cstring>

#include "tools/nnue_gen.h"
#include "tools/nnue_train.h"
#include "tools/toolreport.h"

int RunNnueCommand(int argc, char** argv)
{
    if (argc >= 1 && std::strcmp(argv[0], "gen") == 0)
        return RunNnueGen(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "train") == 0)
        return RunNnueTrain(argc - 1, argv + 1);
    return ToolError("nnue", "gen or train is needed");
}
