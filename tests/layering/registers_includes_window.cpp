// Compiled as if it were a register file: a window header is above that layer, so this must
// not build.
#include "windows/Form1.h"
