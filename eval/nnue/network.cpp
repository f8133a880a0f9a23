/*
 * Holds the network that evaluation reads: one loaded from a file if there is one, otherwise the
 * built-in one, which is parsed on first need and kept until exit. Loading or dropping a file
 * frees the previous file's network, so references from ActiveNetwork must not be held across
 * either call.
 */
#include "eval/nnue/network.h"

#include <memory>

#include "eval/nnue/builtin.h"
#include "eval/nnue/networkfile.h"

namespace nnue {

int32_t modernEvalKind = EVAL_NNUE;

namespace {

struct LoadedNetwork {
    Network network;
    std::string recipe;
};

// The built-in network, read once from the program's bytes. A build whose bytes are no network
// (which its tests catch) evaluates every position as 0.
const LoadedNetwork& Builtin()
{
    static const LoadedNetwork* builtin = [] {
        auto* loaded = new LoadedNetwork {};
        std::string why;
        if (!ReadNetwork(BuiltinNetworkBytes(), BuiltinNetworkSize(), loaded->network,
                loaded->recipe, why)) {
            // ReadNetwork may refuse after filling in weights, so they are cleared to make the
            // score 0.
            loaded->network = {};
            loaded->recipe = "no built-in network: " + why;
        }
        return loaded;
    }();
    return *builtin;
}

std::unique_ptr<LoadedNetwork> fromFile;
std::string activeName = "built-in";

} // namespace

const Network& BuiltinNetwork()
{
    return Builtin().network;
}

const std::string& BuiltinRecipe()
{
    return Builtin().recipe;
}

const Network& ActiveNetwork()
{
    return fromFile != nullptr ? fromFile->network : Builtin().network;
}

const std::string& ActiveNetworkName()
{
    return activeName;
}

bool LoadActiveNetwork(const std::string& name, std::string& why)
{
    // Reading into a separate object leaves the network in use untouched on failure.
    auto loaded = std::make_unique<LoadedNetwork>();
    std::string fault;
    if (!ReadNetworkFile(name, loaded->network, loaded->recipe, fault)) {
        why = "network file " + name + ": " + fault + "; the network stays " + activeName;
        return false;
    }
    fromFile = std::move(loaded);
    activeName = name;
    return true;
}

void UseBuiltinNetwork()
{
    fromFile.reset();
    activeName = "built-in";
}

} // namespace nnue
