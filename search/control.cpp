/*
 * Defines the abort flag, one per process, clear at startup.
 */
#include "search/control.h"

int32_t abortSearch = 0;
