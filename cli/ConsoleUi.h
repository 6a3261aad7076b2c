#pragma once

#include "core/Ui.h"

namespace nimbrel {

// Messages go to stderr; questions take the answer given on the command line
// (--yes) or the cautious one.
class ConsoleUi final : public Ui {
  public:
    explicit ConsoleUi(bool assumeYes = false) : m_assumeYes(assumeYes) {}

    MsgAnswer MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override;
    bool NoticeBox(const std::string& caption, const std::string& text) override;
    void ReportError(const std::string& text) override;

    int ErrorCount() const { return m_errors; }

  private:
    bool m_assumeYes;
    int m_errors = 0;
};

} // namespace nimbrel
