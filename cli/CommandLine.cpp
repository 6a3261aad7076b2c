#include "cli/CommandLine.h"

#include "core/Data.h"

#include <exception>
#include <iostream>

namespace nimbrel {

const char* const kUsage = R"(usage: nimbrel-cli COMMAND [ARGS]

  parse FILE                 parse a decoded weather report and print its fields
  decode FILE...             decode raw METAR reports (- for stdin) into the decoded report text
  config show                print every setting as Nimbrel loads it
  config list                list the stored settings values with their kinds
  config get NAME            print one stored value
  config set NAME TEXT       store a text value (not ProxyPassword: see set-password)
  config set-dword NAME N    store a whole-number value
  config unset NAME          delete a stored value
  config set-password        read the proxy password from stdin and store it enciphered
  generate [--report FILE]   make every signature once, from FILE when given (the stored report
                             stays as it is), else from the last downloaded report; prints the
                             path of every file written
  print [--html]             print the default text signature, or the HTML one with --html
  import CLIENT [--folder DIR] [--text] [--yes] [--all] [--undo]
                             point the mail client's signature at the default signature file
                             in DIR (default: the signature folder); --text the text one;
                             --yes confirms that Thunderbird is closed; --all every identity;
                             --undo restores what the set-up changed. CLIENT: outlook-express,
                             thunderbird, evolution, kmail, claws-mail, mutt, neomutt, aerc, geary
  clients                    list the mail clients: found or not, their configuration, set up or not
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

  --help                     print this help
  --version                  print the program's version
)";

int UsageError(const std::string& message) {
    std::cerr << message << '\n';
    return kExitUsage;
}

int RunCommandLine(int argc, char** argv, const CommandTable& table, int (*elsewhere)(char** argv)) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        (argc < 2 ? std::cerr : std::cout) << kUsage;
        return argc < 2 ? kExitUsage : kExitOk;
    }
    if (std::string(argv[1]) == "--version") {
        std::cout << "nimbrel-cli (" << kProductTitle << ")\n";
        return kExitOk;
    }
    const auto command = table.find(argv[1]);
    if (command == table.end()) {
        const int handled = elsewhere ? elsewhere(argv) : -1;
        return handled >= 0 ? handled
                            : UsageError(std::string("Unknown command: ") + argv[1] + "\n" + kUsage);
    }
    try {
        return command->second(Args(argv + 2, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return kExitFailure;
    }
}

} // namespace nimbrel
