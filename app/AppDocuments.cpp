#include "app/AppDocuments.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <filesystem>

namespace nimbrel {

std::string CannotOpenText(const std::string& path, bool missing) {
    if (missing)
        return "Cannot open " + path + ": the file is missing. Reinstalling Nimbrel puts it back.";
    return "Cannot open " + path +
           ": no program on this desktop opens it. xdg-open (package xdg-utils) finds the one your desktop "
           "uses.";
}

bool OpenAppDocument(Ui& ui, const std::string& appDir, const char* fileName) {
    const std::string path = appDir + fileName;
    std::error_code ec;
    // Qt hands the file to an opener without looking: a missing one would
    // fail unseen in the opener's own error output.
    if (!std::filesystem::is_regular_file(path, ec)) {
        ui.ShowError(CannotOpenText(path, true));
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) {
        ui.ShowError(CannotOpenText(path, false));
        return false;
    }
    return true;
}

} // namespace nimbrel
