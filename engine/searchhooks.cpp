/*
 * Defines the shared hook table, constant-initialised with every hook null.
 */
#include "engine/searchhooks.h"

constinit SearchHooks searchHooks = { nullptr, nullptr, nullptr, nullptr, nullptr };
