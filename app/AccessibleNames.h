#pragma once

class QString;
class QWidget;

namespace nimbrel {

// Lets a screen reader hear a combo box's own name (its accessible name, else
// its buddy label) instead of its current entry, which Qt's own interface
// reports as the name on Linux. Idempotent; the windows that hold combo boxes
// call it before they build them.
void InstallAccessibleComboNames();

// The name a screen reader says for the control and, when given, the hint it
// reads after it.
void Describe(QWidget* control, const QString& name, const QString& description);

} // namespace nimbrel
