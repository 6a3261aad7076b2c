// The anchor of the tray benchmarks: the least a Qt 6 tray program with a
// window can be. A tray icon, a main window showing one label, nothing else.
// With --minimized the window starts hidden in the tray (minimized where
// there is no tray), as Nimbrel does with /minimized. --wake-every-ms N adds a
// timer that does nothing but wake the program every N ms (a whole-second,
// coarse timer as Nimbrel's hidden clock): what such a wake costs Qt itself.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bool minimized = false;
    int wakeEveryMs = 0;
    for (int i = 1; i < argc; ++i) {
        minimized = minimized || std::strcmp(argv[i], "--minimized") == 0;
        if (std::strcmp(argv[i], "--wake-every-ms") == 0 && i + 1 < argc)
            wakeEveryMs = std::atoi(argv[++i]);
    }
    QTimer wake;
    wake.setTimerType(Qt::VeryCoarseTimer);
    if (wakeEveryMs > 0)
        wake.start(wakeEveryMs);

    QSystemTrayIcon tray(application.style()->standardIcon(QStyle::SP_ComputerIcon));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare tray"));
    window.setCentralWidget(new QLabel(QStringLiteral("A bare Qt tray program"), &window));
    window.resize(524, 424);
    QObject::connect(&tray, &QSystemTrayIcon::activated, &window, [&window] {
        window.showNormal();
        window.raise();
    });

    if (!minimized)
        window.show();
    else if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();
    else
        window.showMinimized();
    return QApplication::exec();
}
