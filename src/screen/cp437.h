#pragma once
// The code page 437 conversions live in textio, below the screen, since file
// names need them too; the screen's code reaches them here as well.
#include "textio/cp437.h"
