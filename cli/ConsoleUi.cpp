/*
 * Answers the program's message boxes without waiting for anyone: the text is printed and the
 * reply follows from the set of buttons and the --yes flag. Errors are also counted, so a command
 * can tell afterwards whether one was shown.
 */
#include "cli/ConsoleUi.h"

#include <iostream>

namespace nimbrel {

MsgAnswer ConsoleUi::MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                MsgButtons buttons) {
    (void)caption;
    if (icon == MsgIcon::Error)
        ++m_errors;
    std::cerr << text << '\n';
    // Without --yes the reply is No for the yes/no sets and Cancel for the others.
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::OkCancel:
        return m_assumeYes ? MsgAnswer::Ok : MsgAnswer::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return m_assumeYes ? MsgAnswer::Yes : MsgAnswer::No;
    case MsgButtons::SaveDiscardCancel:
        return m_assumeYes ? MsgAnswer::Yes : MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

bool ConsoleUi::NoticeBox(const std::string& caption, const std::string& text) {
    (void)caption;
    std::cout << text << '\n';
    return false;
}

void ConsoleUi::ReportError(const std::string& text) {
    ++m_errors;
    std::cerr << text << '\n';
}

} // namespace nimbrel
