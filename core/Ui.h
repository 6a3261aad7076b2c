#pragma once

#include <string>

namespace nimbrel {

enum class MsgIcon { None, Error, Warning, Information, Question };
// SaveDiscardCancel answers Yes for "Save" and No for "Discard".
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// Everything the core says to the user goes through here, so the tray shows
// a box, nimbrel-cli prints to stderr and a test answers without a display.
class Ui {
  public:
    virtual ~Ui() = default;

    virtual MsgAnswer MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                 MsgButtons buttons) = 0;
    // Information box with a "Don't show me this message again" check box;
    // answers whether the box was ticked.
    virtual bool NoticeBox(const std::string& caption, const std::string& text) = 0;
    // The application's error report for unexpected failures.
    virtual void ReportError(const std::string& text) = 0;

    void ShowError(const std::string& text) { MessageBox("Error", text, MsgIcon::Error, MsgButtons::Ok); }
};

} // namespace nimbrel
