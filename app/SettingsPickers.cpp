#include "app/SettingsPickers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <filesystem>

#include "app/SettingsStyle.h"

namespace nimbrel {

std::optional<std::string> QtSettingsPickers::PickFolder(QWidget* owner, const std::string& title,
                                                         const std::string& root, const std::string& start) {
    const QString chosen = QFileDialog::getExistingDirectory(
        owner, ToQt(title), ToQt(start.empty() ? root : start), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return std::nullopt;
    return FromQt(chosen);
}

std::optional<std::string> QtSettingsPickers::PickFileToOpen(QWidget* owner, const std::string& title,
                                                             const std::string& filter,
                                                             const std::string& initialFile) {
    const QString chosen = QFileDialog::getOpenFileName(owner, ToQt(title), ToQt(initialFile), ToQt(filter));
    if (chosen.isEmpty())
        return std::nullopt;
    return FromQt(chosen);
}

std::optional<std::string> QtSettingsPickers::PickPicture(QWidget* owner, const std::string& folder) {
    const QString chosen = QFileDialog::getOpenFileName(owner, QStringLiteral("Open"), ToQt(folder),
                                                        QStringLiteral("Pictures (*.png *.gif *.jpg *.jpeg);;"
                                                                       "PNG (*.png);;GIF (*.gif);;"
                                                                       "JPEG (*.jpg *.jpeg)"));
    if (chosen.isEmpty())
        return std::nullopt;
    return FromQt(chosen);
}

std::optional<QColor> QtSettingsPickers::PickColor(QWidget* owner, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, owner, QStringLiteral("Color"));
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::string QtSettingsPickers::InputBox(QWidget* owner, const std::string& caption, const std::string& prompt,
                                        const std::string& preset) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner, ToQt(caption), ToQt(prompt), QLineEdit::Normal, ToQt(preset), &ok);
    return ok ? FromQt(text) : preset;
}

bool BrowseForFolder(SettingsPickers& pickers, QWidget* owner, const std::string& title,
                     const std::string& root, std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        folder.clear();
    const std::optional<std::string> chosen = pickers.PickFolder(owner, title, root, folder);
    if (!chosen)
        return false;
    folder = *chosen;
    return true;
}

} // namespace nimbrel
