// Not a test: shows a signature file in Qt's HTML viewer, the engine the
// designer's preview uses, to look at what a mail client will be given.
#include <QApplication>
#include <QTextBrowser>
#include <QUrl>
#include <iostream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: signature_viewer FILE\n";
        return 2;
    }
    QTextBrowser viewer;
    viewer.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    viewer.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    viewer.resize(640, 320);
    viewer.show();
    return app.exec();
}
