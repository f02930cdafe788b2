#pragma once
#include <QPointer>

class frmAbout;

// Holds the About window of the run and opens it: the first opening creates and loads the window,
// later ones show the same window again until it is closed through its frame, which destroys it;
// the next opening then creates it again. A hidden window goes when this object goes, at the end
// of the run.
class AboutOpener {
  public:
    AboutOpener();
    ~AboutOpener();
    AboutOpener(const AboutOpener&) = delete;
    AboutOpener& operator=(const AboutOpener&) = delete;

    // Creates and loads the window when there is none, then shows it modally with no owner.
    // Returns once the window has been hidden or destroyed.
    void Open();

  private:
    QPointer<frmAbout> m_window;
};
