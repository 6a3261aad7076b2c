#include <QCoreApplication>
#include <exception>
#include <iostream>
#include <map>

#include "cli/Commands.h"

namespace nimbrel {

int UsageError(const std::string& message) {
    std::cerr << message << '\n';
    return kExitUsage;
}

namespace {

constexpr const char* kUsage = R"(usage: nimbrel-cli COMMAND [ARGS]

  parse FILE                 parse a decoded weather report and print its fields
  config show                print every setting as Nimbrel loads it
  config list                list the stored settings values with their kinds
  config get NAME            print one stored value
  config set NAME TEXT       store a text value
  config set-dword NAME N    store a whole-number value
  config unset NAME          delete a stored value
  config set-password        read the proxy password from stdin and store it enciphered
  generate [--report FILE]   make every signature once, from FILE when given (the stored report
                             stays as it is), else from the last downloaded report; prints the
                             path of every file written
  print [--html]             print the default text signature, or the HTML one with --html
  import thunderbird|outlook-express [--folder DIR] [--text] [--yes]
                             point the mail client's signature at the default signature file
                             in DIR (default: the signature folder); --text the text one;
                             --yes confirms that Thunderbird is closed
  fetch [--sign]             download the configured station's report once and print the outcome;
                             --sign also makes the signatures, as "Create Signature" does
  run                        keep downloading and signing on the configured schedule until
                             SIGINT or SIGTERM; status texts on stdout
  templates                  list the templates: file name, display name, * for the active one
  use DISPLAY-NAME           make a template the active one and make the signatures now
  template show DISPLAY-NAME print the designer's model of a template, one line per part
  template save DISPLAY-NAME [--edit]
                             write a template as the designer does from a model in the
                             template show form on stdin: a new one, or with --edit over the
                             designer-made or text template of that name; prints its file name
)";

using Command = int (*)(const Args&);

const std::map<std::string, Command>& CommandTable() {
    static const std::map<std::string, Command> table{
        {"parse", RunParseCommand},
        {"config", RunConfigCommand},
        {"generate", RunGenerateCommand},
        {"print", RunPrintCommand},
        {"import", RunImportCommand},
        {"fetch", RunFetchCommand},
        {"run", RunRunCommand},
        {"templates", RunTemplatesCommand},
        {"use", RunUseCommand},
        {"template", RunTemplateCommand},
    };
    return table;
}

} // namespace
} // namespace nimbrel

int main(int argc, char** argv) {
    using namespace nimbrel;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("nimbrel-cli");
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        (argc < 2 ? std::cerr : std::cout) << kUsage;
        return argc < 2 ? kExitUsage : kExitOk;
    }
    const auto& table = CommandTable();
    const auto command = table.find(argv[1]);
    if (command == table.end())
        return UsageError(std::string("Unknown command: ") + argv[1] + "\n" + kUsage);
    try {
        return command->second(Args(argv + 2, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return kExitFailure;
    }
}
