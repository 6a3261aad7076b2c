#pragma once

#include <QString>

namespace nimbrel {

// The desktop's clipboard as the main window copies to it. A desktop may
// refuse the copy (a Wayland compositor gives the selection only to the
// client the user acts with), so the answer says whether the text arrived.
class TextClipboard {
  public:
    virtual ~TextClipboard() = default;
    // True only when the text is on the clipboard now.
    virtual bool PutText(const QString& text) = 0;
};

} // namespace nimbrel
