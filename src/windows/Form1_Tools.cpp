#include "tools/AboutOpener.h"
#include "tools/frmI2COnSMB.h"
#include "windows/Form1.h"

// The tool windows the main window opens from its menus.

void Form1::mnuI2COnSMB_Click() {
    QPointer<frmI2COnSMB>& w = m_i2cWindow;
    // A window closed but not yet deleted (its write still waiting) counts as gone.
    if (!w || w->isClosed()) w = new frmI2COnSMB(m_adapter);
    w->show();
    w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->raise();
    w->activateWindow();
}

// The About window is one for the run and shows modally; the main window only opens it.
void Form1::mnuHelpAbout_Click() { m_about.Open(); }
