#include <QCoreApplication>

#include "cli/CliApp.h"
#include "cli/CommandLine.h"
#include "cli/StandardOutput.h"
#include "platform/qt/LocaleFormatsExport.h"
#include "platform/qt/QtClock.h"

// nimbrel-cli-qt: the commands of nimbrel-cli that need Qt. nimbrel-cli
// starts it in its own place for them; it also runs on its own.

namespace nimbrel {

namespace {

std::unique_ptr<Clock> MakeQtClock() {
    return std::make_unique<QtClock>();
}

const CommandTable& QtCommands() {
    static const CommandTable table{
        {"generate", RunGenerateCommand}, {"use", RunUseCommand},     {"import", RunImportCommand},
        {"clients", RunClientsCommand},   {"fetch", RunFetchCommand}, {"run", RunRunCommand},
    };
    return table;
}

} // namespace
} // namespace nimbrel

int main(int argc, char** argv) {
    nimbrel::CheckedStandardOutput out;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("nimbrel-cli");
    nimbrel::ChooseCliClock(nimbrel::MakeQtClock);
    const int status = nimbrel::RunCommandLine(argc, argv, nimbrel::QtCommands());
    // After the command, which made the cache folder: from the next run on,
    // nimbrel-cli formats %DATETIME% itself and runs generate without Qt.
    if (argc > 1 && nimbrel::QtCommands().count(argv[1]) != 0)
        nimbrel::ExportSystemLocaleFormats();
    return out.Finish(status);
}
