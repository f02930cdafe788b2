#include <QApplication>
#include <QCommandLineParser>
#include <iostream>

#include "adapter/AdapterChoice.h"
#include "app/Application.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The run ends when the last visible window closes: an open I2C tool window keeps it going
    // after the main window has gone, a hidden About window does not.
    QApplication::setQuitOnLastWindowClosed(true);

    // The one choice the command line makes: which adapter control the run talks to.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads and writes the tz58306 registers over SMBus."));
    parser.addHelpOption();
    addAdapterOptions(parser);
    parser.process(app);
    const auto options = adapterOptions(parser, std::cerr);
    if (!options) return 2;

    Application tool(*options, std::cerr);
    tool.start();
    return app.exec();
}
