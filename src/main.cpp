#include <QApplication>

#include "app/Application.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The run ends when the last visible window closes: an open I2C tool window keeps it going
    // after the main window has gone, a hidden About window does not.
    QApplication::setQuitOnLastWindowClosed(true);

    Application tool;  // the simulated adapter; another control's factory goes here
    tool.start();
    return app.exec();
}
