/*
 * Holds the table of commands and lays it out as help text. CommandHelps() builds the list anew at
 * each call, with the client ids from MailClients() in import's text. UsageText() sets the entries
 * in two columns by way of HelpEntry() and Wrapped(), and ImportUsage() cuts its line out of the
 * import entry.
 */
#include "cli/CommandHelp.h"

#include "mailclients/MailClients.h"

namespace nimbrel {

namespace {

constexpr std::size_t kSynopsisWidth = 26;
constexpr std::size_t kLineWidth = 100;

// `text` in lines of at most kLineWidth, each after `indent` spaces; the
// first line goes on after `first`.
std::string Wrapped(std::string first, const std::string& text, std::size_t indent) {
    std::string out = first;
    const std::size_t lineStart = first.rfind('\n');
    // Counts from the last newline, so a synopsis that has a line to itself does not use up the
    // width of the text below it.
    std::size_t column = lineStart == std::string::npos ? first.size() : first.size() - lineStart - 1;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        // The 1 is the space before the word. A column equal to indent means the line has no text
        // yet, so a word too long for any line is put there whole instead of leaving an empty
        // line. Sizes are in bytes.
        if (column > indent && column + 1 + word.size() > kLineWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    return out + "\n";
}

std::string HelpEntry(const CommandHelp& command) {
    std::string synopsis = "  " + command.Name + (command.Arguments.empty() ? "" : " " + command.Arguments);
    // Two spaces, 26 columns of synopsis and one space put the text after 29 columns: "  config
    // get NAME" has 17 characters and gets 12 spaces.
    const std::size_t textColumn = 2 + kSynopsisWidth + 1;
    // With 29 characters or more no space would be left before the text, so it starts on the next
    // line. "  template show DISPLAY-NAME" has 28 and still fits. Both branches end exactly at
    // textColumn, as Wrapped() expects.
    if (synopsis.size() >= textColumn)
        synopsis += "\n" + std::string(textColumn, ' ');
    else
        synopsis += std::string(textColumn - synopsis.size(), ' ');
    return Wrapped(synopsis, command.Text, textColumn);
}

} // namespace

std::string ClientIds(const std::string& separator) {
    std::string ids;
    for (const MailClient& client : MailClients())
        ids += (ids.empty() ? "" : separator) + client.Id;
    return ids;
}

std::vector<CommandHelp> CommandHelps() {
    // The form of these strings matters to the manual page and the completion. A Text starts in
    // lower case and has no final full stop, as the manual adds both; an option with an argument
    // is written in one pair of brackets, "[--report FILE]"; commands with the same first word
    // stay together.
    return {
        {"parse", "FILE", "parse a decoded weather report and print its fields"},
        {"decode", "FILE...",
         "decode raw METAR reports (- for standard input) into the decoded report text that parse reads"},
        {"config show", "", "print every setting as Nimbrel loads it"},
        {"config list", "", "list the stored settings values with their kinds"},
        {"config get", "NAME", "print one stored value"},
        {"config set", "NAME TEXT", "store a text value (not ProxyPassword: see set-password)"},
        {"config set-dword", "NAME N", "store a whole-number value"},
        {"config unset", "NAME", "delete a stored value"},
        {"config set-password", "", "read the proxy password from stdin and store it enciphered"},
        {"generate", "[--report FILE]",
         "make every signature once, from FILE when given (the stored report stays as it is), else from the "
         "last downloaded report; prints the path of every file written"},
        {"print", "[--html]", "print the default text signature, or the HTML one with --html"},
        {"import", "CLIENT [--folder DIR] [--text] [--yes] [--all] [--undo]",
         "point the mail client's signature at the default signature file in DIR (default: the signature "
         "folder); --text the text one; --yes confirms that Thunderbird is closed; --all every identity; "
         "--undo restores what the set-up changed. CLIENT: " +
             ClientIds(", ")},
        {"clients", "[--undo-all]",
         "list the mail clients: found or not, their configuration, set up or not; --undo-all undoes the "
         "set-up of every client Nimbrel set up (do it before removing Nimbrel)"},
        {"fetch", "[--sign]",
         "download the configured station's report once and print the outcome; --sign also makes the "
         "signatures, as \"Create Signature\" does"},
        {"run", "",
         "keep downloading and signing on the configured schedule until SIGINT or SIGTERM; status texts on "
         "stdout"},
        {"templates", "", "list the templates: file name, display name, * for the active one"},
        {"use", "DISPLAY-NAME", "make a template the active one and make the signatures now"},
        {"template show", "DISPLAY-NAME", "print the designer's model of a template, one line per part"},
        {"template save", "DISPLAY-NAME [--edit]",
         "write a template as the designer does from a model in the template show form on stdin: a new one, "
         "or with --edit over the designer-made or text template of that name; prints its file name"},
    };
}

std::string UsageText() {
    std::string text = "usage: nimbrel-cli COMMAND [ARGS]\n\n";
    for (const CommandHelp& command : CommandHelps())
        text += HelpEntry(command);
    text += "\n";
    // --help and --version are not in CommandHelps(), so the completion script names them itself.
    text += HelpEntry({"--help", "", "print this help"});
    text += HelpEntry({"--version", "", "print the program's version"});
    return text;
}

std::string ImportUsage() {
    for (const CommandHelp& command : CommandHelps()) {
        // For "CLIENT [--folder DIR]" the space is at 6, so the part from 7 on, the options, goes
        // under the list of ids. The seven spaces line it up with the text after "usage: ".
        const std::size_t afterClient = command.Arguments.find(' ');
        if (command.Name == "import" && afterClient != std::string::npos)
            return "usage: nimbrel-cli import " + ClientIds("|") + "\n       " +
                   command.Arguments.substr(afterClient + 1);
    }
    // Reached when the list has no import entry or its Arguments are a single word.
    return "usage: nimbrel-cli import CLIENT";
}

} // namespace nimbrel
