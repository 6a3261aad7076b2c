// What a screen reader and a keyboard user meet: the accessibility tree of
// the main window and of every settings page, Return on buttons, the focus
// frame, the reading order of Tab and the program's own text colours under a
// dark desktop palette.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>

#include "app/ImageButton.h"
#include "app/MainWindow.h"
#include "core/Settings.h"
#include "tests/app/AppHarness.h"
#include "tests/app/SettingsRig.h"

namespace nimbrel::test {

namespace {

// The roles a user acts on; each needs a name of its own.
bool Actionable(QAccessible::Role role) {
    // A role missing from this list is not checked for a name, but Walk still goes on to its
    // children.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
        return true;
    default:
        return false;
    }
}

QString GroupTitleAround(QObject* object) {
    // The search starts at the parent, so a group box is not taken as its own group. The innermost
    // enclosing group wins; without one, or for a null object, the result is empty.
    for (QObject* up = object ? object->parent() : nullptr; up; up = up->parent())
        if (auto* group = qobject_cast<QGroupBox*>(up))
            return group->title().trimmed();
    return {};
}

struct Named {
    QString name;
    QString what; // role and object name, for the message
};

// Walks the tree as a screen reader does. A combo box's and a spin box's
// inner parts are read as the control itself, so the walk stops there.
// Hidden controls (the pages not shown) are left out, as a screen reader
// leaves them.
void Walk(QAccessibleInterface* node, std::vector<Named>& named, QStringList& faults) {
    // Null and invalid nodes must be ruled out before the state is asked for. Returning here drops
    // the whole branch, so the children of an invisible node are not visited either.
    if (!node || !node->isValid() || node->state().invisible)
        return;
    const QAccessible::Role role = node->role();
    if (Actionable(role)) {
        const QString name = node->text(QAccessible::Name).trimmed();
        const QString what =
            QStringLiteral("%1 %2").arg(int(role)).arg(node->object() ? node->object()->objectName() : "?");
        const QString group = GroupTitleAround(node->object());
        // The checks form a chain, so a control adds at most one fault here: no name at all, the
        // title of the group around it, or, for a combo box, the entry it currently shows. In the
        // last two cases the user hears a text that does not tell which control this is.
        if (name.isEmpty())
            faults << what + QStringLiteral(": no name");
        else if (!group.isEmpty() && name == group)
            faults << what + QStringLiteral(": named after its group \"") + group + '"';
        else if (role == QAccessible::ComboBox && name == node->text(QAccessible::Value).trimmed())
            faults << what + QStringLiteral(": named after its entry \"") + name + '"';
        named.push_back({name, what});
        // A list counts as one control as well; its rows are neither named nor compared.
        if (role == QAccessible::ComboBox || role == QAccessible::SpinBox || role == QAccessible::List)
            return;
    }
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), named, faults);
}

// No two controls of one window share a name, page tabs aside.
void ExpectNamesOfTheirOwn(QWidget* root) {
    std::vector<Named> named;
    QStringList faults;
    Walk(QAccessible::queryAccessibleInterface(root), named, faults);
    std::map<QString, QString> seen;
    for (const Named& control : named) {
        // `what` starts with the role number and a space, so this prefix picks out the page tabs.
        // The space keeps a longer number that begins with the same digits from matching.
        if (control.what.startsWith(QString::number(int(QAccessible::PageTab)) + ' '))
            continue;
        // Names are compared without letter case, since "State" and "state" sound the same when
        // read aloud.
        const QString key = control.name.toLower();
        if (seen.count(key))
            faults << control.what + QStringLiteral(" and ") + seen[key] + QStringLiteral(" share \"") +
                          control.name + '"';
        // The latest owner replaces the earlier one, so a third control with the same name is
        // reported against the second, not the first.
        seen[key] = control.what;
    }
    // Without this, an empty tree or a hidden window would pass, having no names to complain
    // about. These macros return only from this helper; the test that called it goes on with its
    // next line.
    QVERIFY2(named.size() >= 3, "the walk found hardly any control");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void StartConfigured(AppHarness& h) {
    h.Configure();
    // Written between Configure and Start so that the value is already in the store when the
    // program starts.
    h.StoreRef().WriteDWord(kSettingsKey, "SigOnStart", 0);
    h.Start();
}

QString AccessibleName(QWidget* widget) {
    // The name is returned untrimmed, unlike in Walk, so a stray space makes an exact comparison
    // fail.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

double Luminance(const QColor& colour) {
    // Relative luminance as WCAG defines it: each sRGB channel, from 0 to 1, is made linear before
    // it is weighted. The weights add up to 1, so black gives 0 and white gives 1.
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1; black and white give 1.05 / 0.05 = 21, the largest value.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int PixelsOf(QWidget* widget, const QColor& colour) {
    // The widget is painted into an image, and only pixels of exactly this colour count; blended
    // edge pixels do not.
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// The controls under `root` whose text does not fit: narrower (or, wrapped,
// lower) than their text needs.
QStringList CutTexts(QWidget* root) {
    QStringList cut;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // Hidden widgets may not have been laid out yet, so their sizes say nothing; callers show
        // the window and each page first.
        if (!widget->isVisible())
            continue;
        auto* label = qobject_cast<QLabel*>(widget);
        const bool texted =
            label || qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget);
        // Image buttons and empty labels are passed over, as are widgets that are not a label, a
        // button or a combo box.
        if (!texted || qobject_cast<ImageButton*>(widget) || (label && label->text().isEmpty()))
            continue;
        const QSize wanted = widget->sizeHint();
        const bool wraps = label && label->wordWrap();
        // A wrapped label may be narrower than its size hint, so it is judged by the height its
        // text needs at the width it has now. The others must reach the hint in both directions.
        const bool fits = wraps ? widget->height() >= widget->heightForWidth(widget->width())
                                : widget->width() >= wanted.width() && widget->height() >= wanted.height();
        if (!fits)
            cut << QStringLiteral("%1 %2x%3 < %4x%5")
                       .arg(widget->objectName().isEmpty() ? label ? label->text() : QString("?")
                                                           : widget->objectName())
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(wanted.width())
                       .arg(wraps ? widget->heightForWidth(widget->width()) : wanted.height());
    }
    return cut;
}

// An identity of a mail program carried over from the other platform, so
// the Email Tools page shows its Outlook Express row too.
void HoldOutlookExpressIdentity(SettingsRig& rig) {
    // Both callers do this before they open the dialog, so the identity is in the store when the
    // pages are built.
    rig.h.store.CreateKey("Identities");
    rig.h.store.WriteString("Identities", "Default User ID", "{A1B2C3D4-0000-0000-0000-000000000001}");
}

// The mnemonic a control answers to with its caption, or none.
QKeySequence MnemonicOf(QWidget* widget) {
    // The mnemonic is the letter after a single '&' in the caption: "&Name" gives Alt+N. A caption
    // without one gives an empty sequence.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return QKeySequence::mnemonic(button->text());
    // A label counts only with a buddy, the field its mnemonic moves the focus to; without a buddy
    // the key would lead nowhere.
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
        return QKeySequence::mnemonic(label->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return QKeySequence::mnemonic(group->title());
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows that the
// slot of the same name reads with QFETCH, one run per row. Every run builds its own AppHarness or
// SettingsRig, so settings do not carry over. Font, palette and clipboard belong to the whole
// application, however: a test that changes the font or palette has to put it back before its
// final check, because a failing check returns at once.
class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void mainWindowControlsHaveNamesOfTheirOwn() {
        AppHarness h;
        StartConfigured(h);
        ExpectNamesOfTheirOwn(&h.Window());
        const std::pair<const char*, const char*> buttons[] = {{"MainCreateSigBtn", "Create Sig"},
                                                               {"IBtn1", "Settings"},
                                                               {"IBtn3", "Help"},
                                                               {"CopyBtn", "Copy Sig"}};
        for (const auto& [object, caption] : buttons) {
            auto* button = h.Window().findChild<ImageButton*>(object);
            QCOMPARE(AccessibleName(button), QString(caption));
            // The hint is read after the name.
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description),
                     button->toolTip());
        }
    }

    void settingsPagesHaveNamesOfTheirOwn_data() {
        QTest::addColumn<int>("page");
        // The position in this list is the tab index handed to setCurrentIndex, so the order must
        // follow the tabs, and a further page needs an entry here and a higher loop limit.
        const char* pages[] = {"City Selection", "Signature Settings",  "Signature Creator",
                               "Miscellaneous",  "Internet Connection", "Email Tools"};
        for (int i = 0; i < 6; ++i)
            QTest::newRow(pages[i]) << i;
    }
    void settingsPagesHaveNamesOfTheirOwn() {
        QFETCH(int, page);
        SettingsRig rig;
        const auto dialog = rig.Open();
        // Walk skips what is invisible, so the dialog has to be shown and the page chosen before
        // the names are collected.
        dialog->show();
        // The page with the tabs and the three buttons below it.
        dialog->Pages()->setCurrentIndex(page);
        ExpectNamesOfTheirOwn(dialog.get());
    }

    // Fields are named by their labels, lists by what they list, buttons
    // that look alike by what they do.
    void namesSayWhatTheControlIs_data() {
        // Names are compared exactly: "Station:" keeps the colon of its label, while "Display
        // Name" has none.
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::newRow("display name") << "CityState"
                                      << "Display Name";
        QTest::newRow("station") << "StationID"
                                 << "Station:";
        QTest::newRow("state list") << "CityBox1"
                                    << "State";
        QTest::newRow("city list") << "CityBox2"
                                   << "City";
        QTest::newRow("signature folder") << "SigFolderEdit"
                                          << "Location:";
        QTest::newRow("proxy address") << "ProxyServerEdit"
                                       << "Proxy Address";
        QTest::newRow("proxy password") << "ProxyPass"
                                        << "Proxy Password";
        QTest::newRow("pre-text") << "PreText"
                                  << "Enter text to display before the weather forecast.";
        QTest::newRow("mail program") << "MailProgBox"
                                      << "My mail program:";
        QTest::newRow("template name") << "SigName"
                                       << "Name:";
        QTest::newRow("template text") << "SigMemo"
                                       << "Template text";
        QTest::newRow("template preview") << "acHTMLViewer1"
                                          << "Signature preview";
        QTest::newRow("Outlook Express") << "HIGButton2"
                                         << "CLICK HERE: Outlook Express";
        QTest::newRow("Thunderbird") << "HIGButton3"
                                     << "CLICK HERE: Mozilla Thunderbird";
    }
    void namesSayWhatTheControlIs() {
        QFETCH(QString, object);
        QFETCH(QString, name);
        SettingsRig rig;
        const auto dialog = rig.Open();
        // The widget is asked directly, so neither showing the dialog nor choosing its page is
        // needed.
        QCOMPARE(AccessibleName(Control<QWidget>(*dialog, object.toLatin1().constData())), name);
    }

    void clickHereButtonsAreDescribedByTheirRow() {
        SettingsRig rig;
        const auto dialog = rig.Open();
        const QString thunderbird =
            QAccessible::queryAccessibleInterface(Control<QWidget>(*dialog, "HIGButton3"))
                ->text(QAccessible::Description);
        // Only the start is fixed: the program's name, which tells apart two buttons with the same
        // caption.
        QVERIFY2(thunderbird.startsWith("Mozilla Thunderbird: "), qPrintable(thunderbird));
    }

    // A label's mnemonic moves the focus to its field.
    void mnemonicsReachTheirFields_data() {
        QTest::addColumn<int>("page");
        // `page` is the zero-based tab that holds the field. It has to be the current one, because
        // the shortcut of a hidden control does not fire.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("Alt+D: Display Name") << 0 << int(Qt::Key_D) << "CityState";
        QTest::newRow("Alt+L: Location") << 1 << int(Qt::Key_L) << "SigFolderEdit";
        QTest::newRow("Alt+N: template name") << 2 << int(Qt::Key_N) << "SigName";
        QTest::newRow("Alt+R: proxy address") << 4 << int(Qt::Key_R) << "ProxyServerEdit";
        QTest::newRow("Alt+M: mail program") << 5 << int(Qt::Key_M) << "MailProgBox";
        QTest::newRow("Alt+H: Outlook Express CLICK HERE") << 5 << int(Qt::Key_H) << "HIGButton2";
        QTest::newRow("Alt+K: Thunderbird CLICK HERE") << 5 << int(Qt::Key_K) << "HIGButton3";
        QTest::newRow("Alt+V: every identity") << 5 << int(Qt::Key_V) << "AllIdentitiesChk";
        QTest::newRow("Alt+U: Undo set-up") << 5 << int(Qt::Key_U) << "UndoSetupBtn";
        QTest::newRow("Alt+O: Copy Sig Filename") << 5 << int(Qt::Key_O) << "HIGButton5";
    }
    void mnemonicsReachTheirFields() {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(QString, field);
        SettingsRig rig;
        HoldOutlookExpressIdentity(rig);
        const auto dialog = rig.Open();
        dialog->show();
        // Shortcuts are matched only in the active window, so the key must wait until the dialog
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->Pages()->setCurrentIndex(page);
        QWidget* target = Control<QWidget>(*dialog, field.toLatin1().constData());
        // A disabled control takes neither focus nor key. Enabling it here keeps the row
        // independent of the settings that would enable it.
        target->setEnabled(true);
        // A button's own mnemonic presses it; one it shared with another
        // control would only move the focus.
        int presses = 0;
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (button)
            connect(button, &QAbstractButton::pressed, this, [&presses] { ++presses; });
        QTest::keyClick(dialog.get(), Qt::Key(key), Qt::AltModifier);
        // Buttons are judged by the press and other fields by the focus. The QTRY forms keep the
        // event loop running until the value is right or the time is up.
        if (button)
            QTRY_COMPARE(presses, 1);
        else
            QTRY_COMPARE(QApplication::focusWidget(), target);
    }

    // No two controls in sight at once answer to the same Alt key: those of
    // the page that shows and the dialog's own buttons.
    void mnemonicsAreUniqueOnEveryPage() {
        SettingsRig rig;
        HoldOutlookExpressIdentity(rig);
        const auto dialog = rig.Open();
        for (int page = 0; page < dialog->Pages()->count(); ++page) {
            dialog->Pages()->setCurrentIndex(page);
            // Made anew for each page, so two pages may use the same letter; the dialog's own
            // buttons are counted again with every page.
            std::map<QString, QStringList> owners;
            for (QWidget* widget : dialog->findChildren<QWidget*>()) {
                const QKeySequence mnemonic = MnemonicOf(widget);
                // The dialog is not shown here, so isVisible would be false throughout.
                // isVisibleTo tells whether the widget would show if the dialog did, which leaves
                // out the other pages.
                if (!mnemonic.isEmpty() && widget->isVisibleTo(dialog.get()))
                    owners[mnemonic.toString()] << widget->objectName();
            }
            // Guards against passing because no mnemonic was found at all.
            QVERIFY2(owners.size() >= 2, qPrintable(QString("page %1 has hardly any mnemonic").arg(page)));
            for (const auto& [key, names] : owners)
                QVERIFY2(names.size() == 1,
                         qPrintable(QString("page %1: %2 on %3").arg(page).arg(key, names.join(", "))));
        }
    }

    void returnAndEnterPressTheFocusedMainWindowButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad's Enter arrives with its own key code and the keypad modifier, so a handler
        // that looks only for a plain Return would miss it.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void returnAndEnterPressTheFocusedMainWindowButton() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AppHarness h;
        StartConfigured(h);
        h.Window().ShowSignatureText({"a signature"});
        // Text left by an earlier row would otherwise satisfy the check below without the key
        // doing anything.
        QApplication::clipboard()->clear();
        auto* copy = h.Window().findChild<ImageButton*>("CopyBtn");
        copy->setFocus(Qt::TabFocusReason);
        QTest::keyClick(copy, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(QApplication::clipboard()->text(), QString("a signature"));
    }

    // Return on a page's button presses it, not the dialog's OK.
    void returnPressesTheFocusedSettingsButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void returnPressesTheFocusedSettingsButton() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        SettingsRig rig;
        rig.h.store.WriteString(kSettingsKey, "CityState", "Portland, Oregon"); // no first run
        // The value goes to the store first and is then read into the context, both before the
        // dialog opens.
        LoadSettings(rig.h.ctx);
        const auto dialog = rig.Open();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->Pages()->setCurrentIndex(1);
        auto* makeSig = Control<QPushButton>(*dialog, "HIGButton1");
        makeSig->setFocus(Qt::TabFocusReason);
        QTest::keyClick(makeSig, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // One download shows that the button was pressed, and the dialog still being visible shows
        // that OK was not. The second half of the test relies on the dialog having stayed open.
        QTRY_COMPARE(rig.host.downloads, 1);
        QVERIFY(dialog->isVisible());
        // On a field, Return still means OK.
        auto* folder = Control<QLineEdit>(*dialog, "SigFolderEdit");
        folder->setFocus(Qt::TabFocusReason);
        QTest::keyClick(folder, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // The frame shows on the button that has the focus at the start and
    // after the focus comes back from a box, not only after Tab.
    void focusFrameShowsWhateverBroughtTheFocus_data() {
        QTest::addColumn<int>("reason");
        QTest::newRow("window activated") << int(Qt::ActiveWindowFocusReason);
        QTest::newRow("box closed") << int(Qt::PopupFocusReason);
        QTest::newRow("Tab") << int(Qt::TabFocusReason);
    }
    void focusFrameShowsWhateverBroughtTheFocus() {
        QFETCH(int, reason);
        AppHarness h;
        StartConfigured(h);
        h.Window().show();
        QApplication::setActiveWindow(&h.Window());
        QVERIFY(QTest::qWaitForWindowActive(&h.Window()));
        auto* help = h.Window().findChild<ImageButton*>("IBtn3");
        const QColor frame(255, 255, 128);
        // The baseline: without focus the button has no pixel of the frame's colour, so those
        // counted below come from the frame.
        QCOMPARE(PixelsOf(help, frame), 0);
        help->setFocus(Qt::FocusReason(reason));
        QVERIFY(help->hasFocus());
        // The top and bottom edges of a one-pixel frame make up about twice the width, so the
        // sides must be drawn too. At 80 by 24 pixels a full frame has 2 * 80 + 2 * 22 = 204, more
        // than the 160 asked for.
        QVERIFY(PixelsOf(help, frame) > 2 * help->width());
    }

    // Tab reaches every control of every page once, and in reading order on
    // the Internet Connection page: left to right, row by row.
    void tabWalksEveryPage_data() {
        QTest::addColumn<int>("page");
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void tabWalksEveryPage() {
        QFETCH(int, page);
        SettingsRig rig;
        const auto dialog = rig.Open();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->Pages()->setCurrentIndex(page);
        QWidget* current = dialog->Pages()->currentWidget();
        // Starting on the tab bar makes the first Tab step into the page, so its first control is
        // walked as well.
        dialog->Pages()->tabBar()->setFocus(Qt::TabFocusReason);
        QStringList walked;
        // The limit ends the walk if the focus circles inside the page and does not leave it;
        // normally the break below ends it.
        for (int step = 0; step < 60; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (!current->isAncestorOf(focus))
                break;
            walked << focus->objectName();
        }
        QStringList reachable;
        // What Tab ought to reach is worked out from the widgets' own properties, independently of
        // the walk. Widgets that pass their focus on to another and the line edit inside a spin
        // box are left out, because the focus is reported on the outer control.
        for (QWidget* child : current->findChildren<QWidget*>())
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus) &&
                !child->focusProxy() && child->objectName() != "qt_spinbox_lineedit")
                reachable << child->objectName();
        for (const QString& name : reachable)
            QVERIFY2(walked.count(name) == 1, qPrintable(name + " in " + walked.join(' ')));
        if (page == 4)
            QCOMPARE(walked, QStringList({"AutoDownload", "UpdateBox", "ConnectionCombo", "ProxyServerEdit",
                                          "ProxyPortEdit", "ProxyUserEdit", "ProxyPass"}));
    }

    // From 9 to 12 points no caption, label or entry is cut: each control is
    // as large as its text asks, wrapped labels as tall, and all six tab
    // captions fit unshortened.
    void nothingIsCutAtTheDesktopFont_data() {
        QTest::addColumn<int>("points");
        for (int points : {9, 10, 11, 12})
            QTest::newRow(qPrintable(QString::number(points) + " pt")) << points;
    }
    void nothingIsCutAtTheDesktopFont() {
        QFETCH(int, points);
        // The font belongs to the whole application, so it is kept here and put back before the
        // final check.
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        QStringList cut;
        {
            // The inner block destroys the main window and its harness before the settings rig is
            // built.
            AppHarness h;
            StartConfigured(h);
            // Empty labels are skipped by CutTexts, so the weather and status labels need text
            // before they can be measured.
            h.Window().ShowWeather("Portland, Oregon", WeatherReport{});
            h.Window().SetStatusText("Weather Updated ...");
            h.Window().show();
            // Lets pending layout work finish, so the sizes measured are the final ones.
            QApplication::processEvents();
            cut << CutTexts(&h.Window());
        }
        SettingsRig rig;
        rig.h.store.WriteDWord(kSettingsKey, "MailProgram", 1); // the longest entry
        LoadSettings(rig.h.ctx);
        const auto dialog = rig.Open();
        dialog->show();
        QTabBar* tabs = dialog->Pages()->tabBar();
        // A bar narrower than its hint has to shorten or scroll its captions, which CutTexts would
        // not notice because it does not look at tab bars.
        if (tabs->width() < tabs->sizeHint().width())
            cut << QStringLiteral("the tab captions %1 < %2")
                       .arg(tabs->width())
                       .arg(tabs->sizeHint().width());
        for (int page = 0; page < dialog->Pages()->count(); ++page) {
            dialog->Pages()->setCurrentIndex(page);
            QApplication::processEvents();
            cut << CutTexts(dialog->Pages()->currentWidget());
        }
        // Faults were only collected up to here. Hiding the dialog and restoring the font come
        // first, since a failing QVERIFY2 returns and would leave the font to the next tests.
        dialog->hide();
        QApplication::setFont(before);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    // A dark desktop palette does not reach the pages: their texts keep the
    // program's colours, at least 4.5:1 against the page, disabled ones too.
    void pageTextsKeepTheirContrastUnderADarkPalette() {
        const QPalette before = QApplication::palette();
        QPalette dark(QColor(40, 40, 40));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        // These colours would fail if they reached a light page: on white, the 230 grey has a
        // contrast of about 1.25 and the disabled 128 grey about 3.95, both below 4.5.
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        QApplication::setPalette(dark);
        SettingsRig rig;
        const auto dialog = rig.Open();
        dialog->show();
        QStringList faults;
        for (int page = 0; page < dialog->Pages()->count(); ++page) {
            dialog->Pages()->setCurrentIndex(page);
            QWidget* current = dialog->Pages()->currentWidget();
            QApplication::processEvents();
            // The background is read from the painted picture, two pixels inside the page's
            // corner, so it is the colour really shown and not one a palette claims. mapTo turns
            // the page's point into the dialog's coordinates, which the picture uses.
            const QColor sheet =
                dialog->grab().toImage().pixelColor(current->mapTo(dialog.get(), QPoint(2, 2)));
            for (QWidget* text : current->findChildren<QWidget*>()) {
                // Only check boxes, radio buttons and labels are measured, and the two labels
                // named below are left out.
                const bool plain = qobject_cast<QCheckBox*>(text) || qobject_cast<QRadioButton*>(text) ||
                                   qobject_cast<QLabel*>(text);
                if (!plain || !text->isVisible() || text->objectName() == "PreTextLabel" ||
                    text->objectName() == "PersonalTextHint")
                    continue;
                // Both colours are read from the widget's palette, so the disabled one is checked
                // without disabling anything.
                for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
                    const QColor colour = text->palette().color(group, text->foregroundRole());
                    if (Contrast(colour, sheet) < 4.5)
                        faults << QStringLiteral("%1 %2 on %3: %4")
                                      .arg(text->objectName(), colour.name(), sheet.name())
                                      .arg(Contrast(colour, sheet), 0, 'f', 2);
                }
            }
        }
        dialog->hide();
        QApplication::setPalette(before);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }
};

} // namespace nimbrel::test

// Supplies main(), which creates the application and runs the slots. The include after it brings
// in the meta-object code, needed here because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(nimbrel::test::AccessibilityTest)
#include "AccessibilityTest.moc"
