// Compiled as if it were a register file: the adapter is below that layer, so this builds. It
// shows that the other probe fails for its include, not for the way the probes are built.
#include "adapter/frmUSB.h"
