// The tolvane engine: an xboard (protocol 2) console program.
#include "engine/protocol.h"

int main(int argc, char** argv)
{
    return RunEngine(argc, argv);
}
