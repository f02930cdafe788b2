#include "app/Application.h"

#include "adapter/AdapterChoice.h"
#include "adapter/I2cDevSystem.h"
#include "platform/Dialogs.h"
#include "platform/PlatformServices.h"
#include "platform/Services.h"
#include "windows/Form1.h"

Application::Application(const AdapterOptions& options, std::ostream& err)
    : Application(chooseAdapterControl(options, err, linuxI2cDevSystem())) {}

Application::Application(AdapterControlFactory controlFactory)
    : m_previousServices(installServices({&qtDialogs(), &systemPlatform()})),
      m_adapter(std::move(controlFactory)) {}

Application::~Application() {
    // The main window uses the link; it goes first if the run ended with it still open.
    delete m_mainWindow.data();
    installServices(m_previousServices);
}

void Application::start() {
    m_mainWindow = new Form1(m_adapter, m_settings, m_about);
    m_mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_mainWindow->Form_Load();
    m_mainWindow->show();
}
