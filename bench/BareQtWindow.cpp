// The start-up floor of the startup bench: a program that links Qt Widgets
// and nothing else, shows an empty main window of the program's size and
// quits at the first turn of its event loop, as the program does when the
// bench starts it.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(
                "Usage: plix_bare_qt_window [Qt's options]\n\n"
                "The floor bench_startup measures Plix's start-up against: shows an empty main window\n"
                "of the program's size and quits at the first turn of its event loop. It links Qt\n"
                "Widgets alone. bench_startup starts it; it needs a display (or -platform offscreen).\n"
                "\n"
                "  -h, --help    print this help and exit\n",
                stdout);
            return 0;
        }
    QApplication qt(argc, argv);
    QMainWindow window;
    window.resize(1100, 720);
    window.show();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}
