// The tolvane engine: an xboard (protocol 2) console program.
#include "book/learn.h"
#include "engine/protocol.h"
#include "engine/searchlink.h"

int main(int argc, char** argv)
{
    LinkSearch();
    learnFromResultHook = LearnFromResult;
    return RunEngine(argc, argv);
}
