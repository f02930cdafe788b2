#include "tools/AboutOpener.h"
#include "windows/Form1.h"

// The About window is one for the run and shows modally; the main window only opens it.
void Form1::mnuHelpAbout_Click() { m_about.Open(); }
