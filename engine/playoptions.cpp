#include "engine/playoptions.h"

int32_t ownBookEnabled = 1;
int32_t resignEnabled = 1;
int32_t bookSkipped = 0;
