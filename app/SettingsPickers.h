#pragma once

#include <QColor>
#include <optional>
#include <string>

class QWidget;

namespace nimbrel {

// The system's folder picker, file-open, picture-open, colour and input
// dialogs. The settings dialog asks through this, so a test can answer for
// the user.
class SettingsPickers {
  public:
    virtual ~SettingsPickers() = default;

    // The folder the user confirmed, without a trailing '/' unless it is the
    // root; nothing when the user cancelled. `start` is pre-selected when not
    // empty, else the tree opens at `root`.
    virtual std::optional<std::string> PickFolder(QWidget* owner, const std::string& title,
                                                  const std::string& root, const std::string& start) = 0;
    // The file the user confirmed; nothing when the user cancelled.
    virtual std::optional<std::string> PickFileToOpen(QWidget* owner, const std::string& title,
                                                      const std::string& filter,
                                                      const std::string& initialFile) = 0;
    // A PNG, GIF or JPEG picture, starting in `folder`; nothing when cancelled.
    virtual std::optional<std::string> PickPicture(QWidget* owner, const std::string& folder) = 0;
    // The colour chosen with OK, the dialog opening at `initial`; nothing
    // when cancelled. The dialog's custom colours last as long as the program.
    virtual std::optional<QColor> PickColor(QWidget* owner, const QColor& initial) = 0;
    // The edited text on OK, the preset text on Cancel.
    virtual std::string InputBox(QWidget* owner, const std::string& caption, const std::string& prompt,
                                 const std::string& preset) = 0;
};

// Qt's own dialogs, modal over the owner's window.
class QtSettingsPickers final : public SettingsPickers {
  public:
    std::optional<std::string> PickFolder(QWidget* owner, const std::string& title, const std::string& root,
                                          const std::string& start) override;
    std::optional<std::string> PickFileToOpen(QWidget* owner, const std::string& title,
                                              const std::string& filter,
                                              const std::string& initialFile) override;
    std::optional<std::string> PickPicture(QWidget* owner, const std::string& folder) override;
    std::optional<QColor> PickColor(QWidget* owner, const QColor& initial) override;
    std::string InputBox(QWidget* owner, const std::string& caption, const std::string& prompt,
                         const std::string& preset) override;
};

// Shows the folder picker with `folder` pre-selected when it names an
// existing folder. Confirmed: `folder` becomes the chosen folder and the
// answer is true. Cancelled: false, and `folder` is empty when it did not
// name an existing folder.
bool BrowseForFolder(SettingsPickers& pickers, QWidget* owner, const std::string& title,
                     const std::string& root, std::string& folder);

} // namespace nimbrel
