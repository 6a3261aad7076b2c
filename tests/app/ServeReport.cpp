// Serves one weather report on 127.0.0.1 to every request, for the tests
// that run the built program in a real desktop:
//   serve_report FILE
// prints the service address, then serves until it is ended.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "tests/platform_qt/FakeHttpServer.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: serve_report FILE\n");
        return 2;
    }
    QFile report(QString::fromLocal8Bit(argv[1]));
    if (!report.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "serve_report: cannot read %s\n", argv[1]);
        return 1;
    }
    nimbrel::test::FakeHttpServer server;
    server.Answer(200, report.readAll().toStdString());
    std::printf("%s\n", server.ServiceAddress().c_str());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
