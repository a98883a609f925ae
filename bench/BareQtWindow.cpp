// The start-up floor of the startup bench: a program that links Qt Widgets
// and nothing else, shows an empty main window of the program's size and
// quits at the first turn of its event loop, as the program does when the
// bench starts it.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QMainWindow window;
    window.resize(1100, 720);
    window.show();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}
