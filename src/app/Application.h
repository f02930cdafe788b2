#pragma once
#include <QPointer>
#include <iosfwd>

#include "adapter/AdapterControl.h"
#include "adapter/AdapterLink.h"
#include "platform/Services.h"
#include "tools/AboutOpener.h"
#include "windows/modSettings.h"

class Form1;
struct AdapterOptions;

// The one place that wires the program: it installs the system's platform services and the Qt
// dialogs, holds the adapter link with the control factory of the run, the settings of the run and
// the opener of the About window, and makes the main window with what it uses. Everything it makes
// lives until the object goes; then what was installed before it is back.
class Application {
  public:
    // The run the command line chose: the adapter control `options` name, chosen on this machine's
    // i2c-dev system and said in one line on `err` (see chooseAdapterControl).
    Application(const AdapterOptions& options, std::ostream& err);
    // A run on the adapter controls `controlFactory` makes.
    explicit Application(AdapterControlFactory controlFactory);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Makes, loads and shows the main window. Closing it destroys it with its rows and timers, so
    // nothing of it runs on behind another window.
    void start();

  private:
    Services m_previousServices;
    AdapterLink m_adapter;
    modSettings m_settings;
    AboutOpener m_about;
    QPointer<Form1> m_mainWindow;
};
