#include <QApplication>

#include "windows/Form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The run ends when the last visible window closes: an open I2C tool window keeps it going
    // after the main window has gone, a hidden About window does not.
    QApplication::setQuitOnLastWindowClosed(true);

    // Closing the main window destroys it with its rows and timers, so nothing of it runs on
    // behind another window.
    auto* form = new Form1;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->Form_Load();
    form->show();
    return app.exec();
}
