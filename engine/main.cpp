// The tolvane engine: an xboard (protocol 2) console program.
#include "engine/protocol.h"
#include "engine/searchlink.h"

int main(int argc, char** argv)
{
    LinkSearch();
    return RunEngine(argc, argv);
}
