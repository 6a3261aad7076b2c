#pragma once

#include <string>

class QGroupBox;
class QLabel;
class QString;
class QWidget;

namespace nimbrel {

// The settings dialog's colours, as one style sheet for the whole dialog.
QString SettingsStyleSheet();

QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

// A label that shows its text literally: texts in the dialog come from the
// user or the weather service and must never be read as rich text.
QLabel* MakeLabel(const std::string& text, QWidget* parent, const std::string& hint = {});
QGroupBox* MakeGroupBox(const std::string& title, QWidget* parent);

} // namespace nimbrel
