/*
 * Runs Qt's file, folder, colour and text dialogs and turns their outcomes into standard strings
 * and optionals. PickFolder and PickFileToOpen set up a QFileDialog and leave running it to
 * RunPicker, while the other pickers use Qt's static functions and translate their various signs
 * of a cancel. BrowseForFolder stands apart from the class and works through the SettingsPickers
 * interface alone, so it serves any implementation. Each call blocks until the user has answered.
 */
#include "app/SettingsPickers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <filesystem>

#include "app/SettingsStyle.h"

namespace nimbrel {

namespace {

// Qt's own dialog opens at the size of its owner, which cuts its columns.
constexpr QSize kPickerSize(820, 520);

std::optional<std::string> RunPicker(QFileDialog& dialog) {
    dialog.resize(kPickerSize);
    // The list is checked as well as the answer, because constFirst must not be called on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FromQt(dialog.selectedFiles().constFirst());
}

} // namespace

std::optional<std::string> QtSettingsPickers::PickFolder(QWidget* owner, const std::string& title,
                                                         const std::string& root, const std::string& start) {
    // An empty start falls back to root, which is how BrowseForFolder asks for a picker with
    // nothing pre-selected.
    QFileDialog dialog(owner, ToQt(title), ToQt(start.empty() ? root : start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return RunPicker(dialog);
}

std::optional<std::string> QtSettingsPickers::PickFileToOpen(QWidget* owner, const std::string& title,
                                                             const std::string& filter,
                                                             const std::string& initialFile) {
    QFileDialog dialog(owner, ToQt(title), QString(), ToQt(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // For an absolute path, selectFile also moves the dialog to that file's folder, which is why
    // no start folder is given above.
    if (!initialFile.empty())
        dialog.selectFile(ToQt(initialFile));
    return RunPicker(dialog);
}

std::optional<std::string> QtSettingsPickers::PickPicture(QWidget* owner, const std::string& folder) {
    const QString chosen = QFileDialog::getOpenFileName(owner, QStringLiteral("Open"), ToQt(folder),
                                                        QStringLiteral("Pictures (*.png *.gif *.jpg *.jpeg);;"
                                                                       "PNG (*.png);;GIF (*.gif);;"
                                                                       "JPEG (*.jpg *.jpeg)"));
    // getOpenFileName has no separate flag for a cancel; it returns a null string, which counts as
    // empty.
    if (chosen.isEmpty())
        return std::nullopt;
    return FromQt(chosen);
}

std::optional<QColor> QtSettingsPickers::PickColor(QWidget* owner, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, owner, QStringLiteral("Color"));
    // An invalid colour is how QColorDialog reports a cancel.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::string QtSettingsPickers::InputBox(QWidget* owner, const std::string& caption, const std::string& prompt,
                                        const std::string& preset) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner, ToQt(caption), ToQt(prompt), QLineEdit::Normal, ToQt(preset), &ok);
    // An empty text confirmed with OK comes back empty, while Cancel gives the preset. A caller
    // cannot tell Cancel from OK on an unchanged text.
    return ok ? FromQt(text) : preset;
}

bool BrowseForFolder(SettingsPickers& pickers, QWidget* owner, const std::string& title,
                     const std::string& root, std::string& folder) {
    // With an error code, is_directory reports a failure such as a denied path by returning false
    // instead of throwing, and the path then counts as no folder.
    std::error_code ec;
    // A path that is gone or names a plain file is cleared before the picker sees it. With
    // "/gone/sig/" and root "/", the picker gets an empty start and opens at "/".
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        folder.clear();
    const std::optional<std::string> chosen = pickers.PickFolder(owner, title, root, folder);
    if (!chosen)
        return false;
    folder = *chosen;
    return true;
}

} // namespace nimbrel
