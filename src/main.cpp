#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("tz58306"));
    w.resize(640, 480);
    w.show();
    return app.exec();
}
