#include "app/SettingsPickers.h"

#include <QFileDialog>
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
