#include <QPointer>

#include "tools/frmI2COnSMB.h"
#include "windows/Form1.h"

namespace {

// The one I2C tool window of the run. It has no owner and outlives this window's menu; it
// deletes itself when the user closes it, which empties the pointer.
QPointer<frmI2COnSMB>& i2cWindow() {
    static QPointer<frmI2COnSMB> window;
    return window;
}

}  // namespace

void Form1::mnuI2COnSMB_Click() {
    QPointer<frmI2COnSMB>& w = i2cWindow();
    // A window closed but not yet deleted (its write still waiting) counts as gone.
    if (!w || w->isClosed()) w = new frmI2COnSMB();
    w->show();
    w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->raise();
    w->activateWindow();
}
