#include "tools/AboutOpener.h"

#include "tools/frmAbout.h"

AboutOpener::AboutOpener() = default;

AboutOpener::~AboutOpener() { delete m_window.data(); }

void AboutOpener::Open() {
    // A window closed through its frame but not yet deleted counts as gone.
    if (!m_window || m_window->isClosed()) {
        m_window = new frmAbout;
        m_window->Form_Load();
    }
    QPointer<frmAbout> w = m_window;
    w->exec();
    // Closed through its frame: destroyed now, so the next opening builds and loads it afresh.
    if (w && w->isClosed()) delete w.data();
}
