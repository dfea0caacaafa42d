// The yardstick for start-up: the smallest Qt program that shows a main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(650, 444);
    window.show();
    return app.exec();
}
