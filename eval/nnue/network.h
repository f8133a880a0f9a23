#pragma once
// The network in use and the choice of the modern search's evaluation: the built-in network
// (eval/nnue/builtin.h) unless a network file was loaded in its place.

#include <cstdint>
#include <string>

#include "eval/nnue/architecture.h"

namespace nnue {

// Which evaluation the modern search uses.
constexpr int EVAL_HCE = 0; // the hand-made evaluation (eval/modern)
constexpr int EVAL_NNUE = 1; // the network in use (the default)
extern int32_t modernEvalKind;

// The network in use: the built-in one unless a file was loaded. Changed only while no search runs.
[[nodiscard]] const Network& ActiveNetwork();
// Where the network in use came from: "built-in" or the file's name.
[[nodiscard]] const std::string& ActiveNetworkName();
// The network built into the program and its recipe.
[[nodiscard]] const Network& BuiltinNetwork();
[[nodiscard]] const std::string& BuiltinRecipe();
// Loads the network file name (network file format: eval/nnue/networkfile.h) as the network in
// use. On failure the network in use stays and why holds one line naming the file and the fault.
[[nodiscard]] bool LoadActiveNetwork(const std::string& name, std::string& why);
// The built-in network back in use.
void UseBuiltinNetwork();

} // namespace nnue
