#include "book/book.h"

int bookMissesLeft = 10;
