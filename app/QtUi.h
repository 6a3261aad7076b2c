#pragma once

#include <QString>

class QMessageBox;
#include <string>

#include "app/BoxTurns.h"
#include "core/Ui.h"

namespace nimbrel {

// The Ui port on Qt message boxes. Boxes are application-modal and centred
// on the screen; texts come in the program's "\n\r" line breaks and are
// shown with plain line feeds. One box stands at a time (BoxTurns): a box
// asked for while another is open waits for it, and an OK box whose like is
// open or waiting is not shown again.
class QtUi final : public Ui {
  public:
    MsgAnswer MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override;
    // Only a click on OK with the box ticked counts: closing the box through
    // its window's close button stores nothing.
    bool NoticeBox(const std::string& caption, const std::string& text) override;
    void ReportError(const std::string& text) override;

  private:
    BoxTurns m_turns;
};

// Widens a box to show its whole window title (call after setting the title).
void FitTitle(QMessageBox& box);

// "\n\r" and lone carriage returns as the line feeds a Qt label shows.
QString DisplayText(const std::string& text);

} // namespace nimbrel
