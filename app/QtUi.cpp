#include "app/QtUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

#include "app/Art.h"
#include "core/InfoBox.h"

namespace nimbrel {

namespace {

QMessageBox::Icon BoxIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::SaveDiscardCancel:
        return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// exec() returns the pressed standard button as an int. Save and Discard fold into Yes and No, so
// a caller that asked with SaveDiscardCancel tests for Yes to save and No to discard.
MsgAnswer Answer(int button, MsgButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Yes:
    case QMessageBox::Save:
        return MsgAnswer::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        break;
    }
    // Closed without a button: the box's safe way out.
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::SaveDiscardCancel:
        return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

// A box belongs to the window the user works in, so the window system
// keeps it above that one and places it there; from the tray, with no
// window of ours in use, it stands alone.
QWidget* BoxParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() && !active->isMinimized() ? active : nullptr;
}

} // namespace

// A short text makes a box narrower than its title, which the window
// manager then cuts ("Info...ion"). Room for the title, its icon and the
// frame's buttons keeps it whole.
void FitTitle(QMessageBox& box) {
    // Relies on QMessageBox laying itself out in a grid; with any other layout the cast gives null
    // and the box keeps its own width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // A title that measures 90 pixels in bold asks for 230.
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 140;
    // rowCount() is the first row below the existing ones, so the spacer spans the columns there
    // without covering anything. Its height is 0, and the grid takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

namespace {

// The program's own symbol of a box, and the style's in its place.
struct BoxSymbol {
    const char* Art = nullptr; // null: the box has no symbol
    QStyle::StandardPixmap Standard = QStyle::SP_MessageBoxInformation;
};

BoxSymbol SymbolOf(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Information:
        return {"box_information.png", QStyle::SP_MessageBoxInformation};
    case QMessageBox::Warning:
        return {"box_warning.png", QStyle::SP_MessageBoxWarning};
    case QMessageBox::Critical:
        return {"box_critical.png", QStyle::SP_MessageBoxCritical};
    case QMessageBox::Question:
        return {"box_question.png", QStyle::SP_MessageBoxQuestion};
    default:
        return {};
    }
}

} // namespace

// Qt draws a box's icon at one device pixel per pixel, blurred on a
// high-density screen, and the style has its symbols at 32 pixels only:
// the program's own pictures, drawn at twice the size too, stay sharp.
void SharpIcon(QMessageBox& box) {
    const BoxSymbol symbol = SymbolOf(box.icon());
    if (!symbol.Art)
        return;
    const QPixmap own = ArtAtRatio(symbol.Art, box.devicePixelRatio());
    if (!own.isNull()) {
        box.setIconPixmap(own);
        return;
    }
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const QIcon icon = box.style()->standardIcon(symbol.Standard, nullptr, &box);
    box.setIconPixmap(icon.pixmap(QSize(size, size), box.devicePixelRatio()));
}

QString DisplayText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Drops a carriage return that had no line feed beside it, so "a\rb" becomes "ab".
    shown.remove(QLatin1Char('\r'));
    return shown;
}

MsgAnswer QtUi::MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                           MsgButtons buttons) {
    BoxTurns::Turn turn = m_turns.Take({caption, text, icon}, buttons == MsgButtons::Ok);
    if (!turn)
        return Answer(QMessageBox::NoButton, buttons);
    QMessageBox box(BoxIcon(icon), QString::fromStdString(caption), DisplayText(text), BoxButtons(buttons),
                    BoxParent());
    turn.EndWith(box);
    box.setWindowModality(Qt::ApplicationModal);
    SharpIcon(box);
    FitTitle(box);
    if (buttons == MsgButtons::YesNo)
        box.setDefaultButton(QMessageBox::No);
    return Answer(box.exec(), buttons);
}

bool QtUi::NoticeBox(const std::string& caption, const std::string& text) {
    // Its check box is an answer of its own: never taken for another box.
    BoxTurns::Turn turn = m_turns.Take({caption, text, MsgIcon::Information}, false);
    if (!turn)
        return false;
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption), DisplayText(text),
                    QMessageBox::Ok, BoxParent());
    turn.EndWith(box);
    box.setWindowModality(Qt::ApplicationModal);
    SharpIcon(box);
    auto* dontShow = new QCheckBox(QStringLiteral("Don't show me this message again"), &box);
    box.setCheckBox(dontShow);
    FitTitle(box);
    bool okClicked = false;
    QObject::connect(box.button(QMessageBox::Ok), &QAbstractButton::clicked, &box,
                     [&okClicked] { okClicked = true; });
    box.exec();
    return okClicked && dontShow->isChecked();
}

void QtUi::ReportError(const std::string& text) {
    BoxTurns::Turn turn = m_turns.Take({kApplicationTitle, text, MsgIcon::Error}, true);
    if (!turn)
        return;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), DisplayText(text),
                    QMessageBox::Ok, BoxParent());
    turn.EndWith(box);
    box.setWindowModality(Qt::ApplicationModal);
    SharpIcon(box);
    FitTitle(box);
    box.exec();
}

} // namespace nimbrel
