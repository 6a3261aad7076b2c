/*
 * Turns the command list and the mail-client table into two texts: roff entries put into a manual
 * template, and a bash completion script. Both walk CommandHelps(); the completion also reads the
 * Arguments strings as a small grammar, where brackets mean optional, a leading -- marks an option
 * and a word such as FILE picks what is offered. The script is put together in the order bash runs
 * it: option values first, then sub-commands, which change command and first, then the arms of the
 * single commands.
 */
#include "cli/CommandDocs.h"

#include <cctype>
#include <set>
#include <stdexcept>
#include <vector>

#include "cli/CommandHelp.h"
#include "mailclients/MailClients.h"

namespace nimbrel {

namespace {

// Runs of spaces and spaces at the ends give no empty word, so callers may use front() and back()
// on each word they get.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        if (end > at)
            words.push_back(text.substr(at, end - at));
        // After the last word end is text.size(), so this steps past it and ends the loop.
        at = end + 1;
    }
    return words;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Text as roff reads it literally: a backslash is \e, a hyphen \- (so it
// is not hyphenated and copies as a minus), and no line starts as a request.
std::string Roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // The zero-width \& keeps a leading dot or quote from being read as a request. Only the start
    // of the text is checked, so it must be a single line.
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

// The quotes keep a name with a space, such as "config get", together as one macro argument.
std::string Quoted(const std::string& text) {
    return "\"" + Roff(text) + "\"";
}

std::string ManualCommands() {
    std::string roff;
    for (const CommandHelp& command : CommandHelps()) {
        roff += ".TP\n";
        // .BI sets its arguments in bold and italic by turns and joins them without a space, so
        // the space before the arguments has to be inside the second one: .BI "config get" "
        // NAME".
        roff += command.Arguments.empty()
                    ? ".B " + Quoted(command.Name) + "\n"
                    : ".BI " + Quoted(command.Name) + " " + Quoted(" " + command.Arguments) + "\n";
        std::string text = command.Text;
        // front() needs a Text that is not empty, and toupper() is undefined for a negative char,
        // hence the cast. The full stop is added below, so a Text ends without one.
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
        roff += Roff(text) + ".\n";
    }
    return roff;
}

std::string ManualClients() {
    std::string roff;
    for (const MailClient& client : MailClients()) {
        roff += ".TP\n.B " + Quoted(client.Id) + "\n" + Roff(client.Name) + ".";
        // This literal does not pass through Roff(), so its hyphens are escaped by hand.
        if (!client.EveryIdentity)
            roff += " Not with \\-\\-all.";
        if (!client.Undo)
            roff += " Not with \\-\\-undo: the set-up keeps no record to undo.";
        roff += "\n";
    }
    return roff;
}

// Only the first match is replaced. A missing placeholder throws, so a template that lost its
// marker stops the generator instead of giving a page without its list.
std::string Replaced(std::string text, std::string_view placeholder, const std::string& by) {
    const std::size_t at = text.find(placeholder);
    if (at == std::string::npos)
        throw std::runtime_error("the manual page's template has no " + std::string(placeholder));
    return text.replace(at, placeholder.size(), by);
}

// The first word of each command, once, in the order of --help.
std::vector<std::string> TopCommands() {
    std::vector<std::string> top;
    for (const CommandHelp& command : CommandHelps()) {
        const std::string first = Words(command.Name).front();
        // Only the last entry is compared, so commands that share a first word must stand together
        // in the list: "config show" and "config list" then give one "config".
        if (top.empty() || top.back() != first)
            top.push_back(first);
    }
    return top;
}

// For "config" this gives show, list, get and so on. A command of one word has none, and
// BashCompletion() then writes no sub-command block for it.
std::vector<std::string> SubCommands(const std::string& top) {
    std::vector<std::string> subs;
    for (const CommandHelp& command : CommandHelps()) {
        const auto words = Words(command.Name);
        if (words.size() == 2 && words[0] == top)
            subs.push_back(words[1]);
    }
    return subs;
}

// How the completion offers an argument, by its name in the help.
std::string CompletionOf(const std::string& argument) {
    if (argument == "FILE")
        return "_filedir";
    if (argument == "DIR")
        return "_filedir -d";
    // The client ids are written into the script when it is made, while the names below are asked
    // from the program at completion time, since they depend on the user's settings and templates.
    if (argument == "CLIENT")
        return "COMPREPLY=($(compgen -W \"" + ClientIds(" ") + "\" -- \"$cur\"))";
    if (argument == "NAME")
        return "_nimbrel_cli_words \"$(_nimbrel_cli_value_names)\"";
    if (argument == "DISPLAY-NAME")
        return "_nimbrel_cli_words \"$(_nimbrel_cli_template_names)\"";
    return ":"; // a value of the user's own
}

struct Syntax {
    std::string Positional;           // the first argument, if any
    std::vector<std::string> Options; // --name, as given
};

// "CLIENT [--folder DIR] [--text]" gives Positional CLIENT and Options --folder and --text. DIR is
// passed over because a positional is already there.
Syntax SyntaxOf(const CommandHelp& command) {
    Syntax syntax;
    for (std::string word : Words(command.Arguments)) {
        const bool optional = word.front() == '[';
        while (!word.empty() && (word.front() == '[' || word.back() == ']'))
            word = word.front() == '[' ? word.substr(1) : word.substr(0, word.size() - 1);
        // In "[--report FILE]" the word "FILE]" has no opening bracket and looks required; the
        // test that Options is still empty keeps it from becoming the positional.
        if (word.starts_with("--"))
            syntax.Options.push_back(word);
        else if (!optional && syntax.Positional.empty() && syntax.Options.empty())
            syntax.Positional = word;
    }
    return syntax;
}

// The argument an option takes, as the help writes it: "[--report FILE]".
std::vector<std::pair<std::string, std::string>> OptionArguments() {
    std::set<std::pair<std::string, std::string>> seen;
    std::vector<std::pair<std::string, std::string>> found;
    for (const CommandHelp& command : CommandHelps()) {
        const auto words = Words(command.Arguments);
        // Written as i + 1 < size() because size() - 1 would wrap round for a command without
        // arguments.
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            std::string next = words[i + 1];
            // Only a bracket opened by one word and closed by the next counts: "[--folder" and
            // "DIR]" give --folder with DIR, while "[--text]" closes itself and takes no argument.
            if (words[i].front() != '[' || !words[i].starts_with("[--") || words[i].back() == ']' ||
                next.back() != ']')
                continue;
            next.pop_back();
            const std::pair<std::string, std::string> option{words[i].substr(1), next};
            // The set drops a repeated pair, and the vector keeps the order of the help.
            if (seen.insert(option).second)
                found.push_back(option);
        }
    }
    return found;
}

// Nothing for a command that takes no argument.
std::string CompletionArm(const CommandHelp& command) {
    const Syntax syntax = SyntaxOf(command);
    if (syntax.Positional.empty() && syntax.Options.empty())
        return "";
    const std::string options = "COMPREPLY=($(compgen -W \"" + Joined(syntax.Options) + "\" -- \"$cur\"))";
    // The pattern is quoted because a name may hold a space; "config get" matches the command that
    // the sub-command step has joined.
    std::string arm = "    \"" + command.Name + "\")\n";
    // $first is the index of the first word after the command, 2 or, after a sub-command, 3. The
    // positional is offered there and the options at the words after it.
    if (!syntax.Positional.empty() && !syntax.Options.empty())
        arm += "        if [[ $cword -eq $first ]]; then " + CompletionOf(syntax.Positional) + "; else " +
               options + "; fi\n";
    else if (!syntax.Positional.empty())
        arm += "        [[ $cword -eq $first ]] && " + CompletionOf(syntax.Positional) + "\n";
    else
        arm += "        " + options + "\n";
    return arm + "        ;;\n";
}

} // namespace

// Each placeholder includes its newline, as the entries put in its place end with their own. A
// marker must therefore end its line in the template.
std::string ManualPage(std::string_view manualTemplate) {
    return Replaced(Replaced(std::string(manualTemplate), "%%COMMANDS%%\n", ManualCommands()),
                    "%%CLIENTS%%\n", ManualClients());
}

std::string BashCompletion() {
    // The two name helpers depend on the output of other commands: "config list" must put " ("
    // after each name, and "templates" must have the display name in its second tab-separated
    // column.
    std::string script = "# bash completion for nimbrel-cli, made from its own list of commands and mail\n"
                         "# clients when it is built.\n"
                         "_nimbrel_cli_value_names() {\n"
                         "    \"${words[0]}\" config list 2>/dev/null | sed 's/ (.*//'\n"
                         "}\n"
                         "_nimbrel_cli_template_names() {\n"
                         "    \"${words[0]}\" templates 2>/dev/null | cut -f2\n"
                         "}\n"
                         "# Words that may hold spaces, one a line.\n"
                         "_nimbrel_cli_words() {\n"
                         "    local IFS=$'\\n'\n"
                         "    COMPREPLY=($(compgen -W \"$1\" -- \"$cur\"))\n"
                         "    COMPREPLY=(\"${COMPREPLY[@]// /\\\\ }\")\n"
                         "}\n"
                         "_nimbrel_cli() {\n"
                         "    local cur prev words cword\n"
                         "    _init_completion || return\n"
                         "    if [[ $cword -eq 1 ]]; then\n"
                         "        COMPREPLY=($(compgen -W \"" +
                         Joined(TopCommands()) +
                         " --help --version\" -- \"$cur\"))\n"
                         "        return\n"
                         "    fi\n"
                         "    case $prev in\n";
    // These arms look only at the word before the cursor, not at the command, so an option should
    // take the same argument wherever it appears; bash uses the first arm that matches. The return
    // keeps the later steps from replacing the offer.
    for (const auto& [option, argument] : OptionArguments())
        script += "    " + option + ") " + CompletionOf(argument) + "; return ;;\n";
    script += "    esac\n"
              "    local command=${words[1]} first=2\n"
              "    case $command in\n";
    // At word 2 the sub-commands are offered. Further on, "config" and "get" are joined to "config
    // get" and first becomes 3, which the arms below rely on.
    for (const std::string& top : TopCommands())
        if (const auto subs = SubCommands(top); !subs.empty())
            script += "    " + top +
                      ")\n        if [[ $cword -eq 2 ]]; then\n"
                      "            COMPREPLY=($(compgen -W \"" +
                      Joined(subs) +
                      "\" -- \"$cur\"))\n            return\n        fi\n"
                      "        command=\"$command ${words[2]}\" first=3\n        ;;\n";
    // This has to be a second case statement, because command has its full name only after the
    // first one.
    script += "    esac\n"
              "    case $command in\n";
    for (const CommandHelp& command : CommandHelps())
        script += CompletionArm(command);
    return script + "    esac\n"
                    "} &&\n"
                    "    complete -F _nimbrel_cli nimbrel-cli\n";
}

} // namespace nimbrel
