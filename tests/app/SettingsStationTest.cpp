/*
 * Drives the station page of the settings dialog through its real widgets and checks what it shows
 * and what it saves. Each test builds its own SettingsRig, so settings and station files don't
 * carry over; files and saved forms must be prepared before the dialog opens. Tests of the display
 * open the dialog and compare widgets after clicks, while tests of saving work it inside Show and
 * then read AppSettings.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>

#include "core/Settings.h"
#include "tests/app/SettingsRig.h"
#include "weather/StationCatalogue.h"

namespace nimbrel::test {
namespace fs = std::filesystem;

namespace {

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// A click on an item, as the user makes it.
void ClickItem(QListWidget* list, int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. Nothing scrolls here: the row must already be in view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// The station page's widgets, looked up once by object name. The pointers belong to the dialog, so
// a Page must not outlive it. None is null, because Control aborts the run when a name is not
// found.
struct Page {
    explicit Page(const QWidget& dialog)
        : label(Control<QLabel>(dialog, "CityLabel")), us(Control<QRadioButton>(dialog, "USCountryRadioBut")),
          intl(Control<QRadioButton>(dialog, "IntRadioBut")),
          groups(Control<QListWidget>(dialog, "CityBox1")),
          stations(Control<QListWidget>(dialog, "CityBox2")),
          cityState(Control<QLineEdit>(dialog, "CityState")),
          stationId(Control<QLineEdit>(dialog, "StationID")) {}

    QLabel* label;
    QRadioButton* us;
    QRadioButton* intl;
    QListWidget* groups;
    QListWidget* stations;
    QLineEdit* cityState;
    QLineEdit* stationId;
};

// Compared exactly and in order: the caret in "Arizona^Phoenix" and the space after "United
// Kingdom" are part of the expected text.
const QStringList kUsGroups{"Alabama", "Alaska", "Arizona^Phoenix"};
const QStringList kAlabama{"Alabaster (KEET)", "Birmingham (KBHM)", "Short Field (K12)"};
const QStringList kIntGroups{"Canada", "United Kingdom ", "Argentina"};

} // namespace

class SettingsStationTest : public QObject {
    Q_OBJECT

  private slots:
    void opensOnTheSavedStation() {
        SettingsRig rig;
        const auto dialog = rig.Open();
        dialog->show();
        const Page page(*dialog);
        QCOMPARE(page.label->text(), QString("State and City"));
        QVERIFY(page.us->isChecked());
        QCOMPARE(Items(page.groups), kUsGroups);
        QCOMPARE(Items(page.stations), kAlabama);
        QCOMPARE(page.groups->currentRow(), 0);
        QCOMPARE(page.stations->currentRow(), 0);
        QCOMPARE(page.stationId->text(), QString("KEET"));
        QCOMPARE(page.cityState->text(), QString("Alabaster, Alabama"));
    }

    void choosingGroupsAndStationsFillsTheFields() {
        SettingsRig rig;
        SettingsForm form = FormFromSettings(rig.h.ctx);
        // Differs from the "station, group" form that a click derives, so the checks below can
        // tell the saved name from a derived one.
        form.CityState = "My own name";
        form.StationIndex = 1;
        form.StationID = "KBHM";
        rig.Save(form);
        const auto dialog = rig.Open();
        dialog->show();
        const Page page(*dialog);

        // A new group selects its first station, and both fields follow at once without a click in
        // the second list.
        ClickItem(page.groups, 1);
        QCOMPARE(page.groups->currentRow(), 1);
        QCOMPARE(page.stations->currentRow(), 0);
        QCOMPARE(page.stationId->text(), QString("PANC"));
        QCOMPARE(page.cityState->text(), QString("Anchorage, Alaska"));

        // Same position as the saved station, other group: a derived name. The
        // place's own "(" ends the name and starts the identifier.
        ClickItem(page.stations, 1);
        QCOMPARE(page.stationId->text(), QString("Intl"));
        QCOMPARE(page.cityState->text(), QString("Fairbanks, Alaska"));

        // Back to the saved group: the saved station and its edited name.
        ClickItem(page.groups, 0);
        // Row 1, not the usual row 0: in the saved group the saved station is selected again.
        QCOMPARE(page.stations->currentRow(), 1);
        QCOMPARE(page.cityState->text(), QString("My own name"));

        ClickItem(page.stations, 2); // an identifier shorter than four characters
        // Four characters after the "(" are expected, so "Short Field (K12)" gives "K12)" with its
        // closing bracket.
        QCOMPARE(page.stationId->text(), QString("K12)"));
    }

    // Clicking the item already chosen runs its handler again, so typed-over
    // fields get their derived values back.
    void clickingTheChosenItemAgainRestoresTheFields() {
        SettingsRig rig;
        const auto dialog = rig.Open();
        dialog->show();
        const Page page(*dialog);
        ClickItem(page.stations, 1);
        // Stations come first: clicking row 1 again gives Birmingham's values. Clicking the group
        // again then returns to the saved station, row 0, which is why the final checks expect
        // KEET and not KBHM.
        for (QListWidget* list : {page.stations, page.groups}) {
            page.cityState->clear();
            QTest::keyClicks(page.cityState, "typed over");
            page.stationId->clear();
            QTest::keyClicks(page.stationId, "XXXX");
            // The click lands on the current row, so the row does not change. A handler tied only
            // to row changes would leave "XXXX" standing.
            const int row = list->currentRow();
            ClickItem(list, row);
            QCOMPARE(list->currentRow(), row);
            QVERIFY(page.stationId->text() != QString("XXXX"));
            QVERIFY(page.cityState->text() != QString("typed over"));
        }
        QCOMPARE(page.stationId->text(), QString("KEET"));
        QCOMPARE(page.cityState->text(), QString("Alabaster, Alabama"));
    }

    // Both lists without a horizontal scroll bar; the longest group name is
    // shown whole.
    void listsShowLongNamesWithoutScrolling() {
        SettingsRig rig;
        const QString longGroup = "United States Minor Outlying Islands";
        // Replaces the US list before the dialog opens: a heading line, a group marked by "*",
        // then a station with its identifier before the "^".
        WriteFile(rig.h.AppDirPath() / kUsStationFile,
                  "US stations\r\n*" + longGroup.toStdString() +
                      "\r\nPWAK^Wake Island Airfield, a very long place name for one station line\r\n");
        const auto dialog = rig.Open();
        dialog->show();
        // A scroll bar in a window not shown counts as invisible, so the check below means
        // something only once the dialog is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const Page page(*dialog);
        for (QListWidget* list : {page.groups, page.stations})
            QVERIFY(!list->horizontalScrollBar()->isVisible());
        // The viewport leaves out frame and scroll bars, so this is the width really left for the
        // text.
        QVERIFY(page.groups->viewport()->width() >= page.groups->fontMetrics().horizontalAdvance(longGroup));
    }

    void switchingListsAndBack() {
        SettingsRig rig;
        SettingsForm form = FormFromSettings(rig.h.ctx);
        form.International = true;
        form.GroupIndex = 1;
        form.StationIndex = 1;
        form.StationID = "EGCC";
        // The group is called "United Kingdom ", so a name ending in "UK" can only be the saved
        // one when it reappears at the end.
        form.CityState = "Manchester, UK";
        rig.Save(form);
        const auto dialog = rig.Open();
        dialog->show();
        const Page page(*dialog);
        QVERIFY(page.intl->isChecked());
        QCOMPARE(page.label->text(), QString("Country and City"));
        QCOMPARE(Items(page.groups), kIntGroups);
        QCOMPARE(page.stations->currentRow(), 1);
        QCOMPARE(page.stationId->text(), QString("EGCC"));

        // The saved choice is in the other list, so this one starts at its first group and station
        // with a derived name.
        QTest::mouseClick(page.us, Qt::LeftButton);
        QCOMPARE(page.label->text(), QString("State and City"));
        QCOMPARE(Items(page.groups), kUsGroups);
        QCOMPARE(page.groups->currentRow(), 0);
        QCOMPARE(page.stations->currentRow(), 0);
        QCOMPARE(page.stationId->text(), QString("KEET"));
        QCOMPARE(page.cityState->text(), QString("Alabaster, Alabama"));

        // Coming back selects the saved rows 1 and 1 again, not the first ones.
        QTest::mouseClick(page.intl, Qt::LeftButton);
        QCOMPARE(page.groups->currentRow(), 1);
        QCOMPARE(page.stations->currentRow(), 1);
        QCOMPARE(page.stationId->text(), QString("EGCC"));
        QCOMPARE(page.cityState->text(), QString("Manchester, UK"));
    }

    void okSavesTheChoiceAndTypedFields() {
        SettingsRig rig;
        // Saving the unchanged settings ends the first-run state, so that one click on OK closes
        // the dialog.
        rig.Save(FormFromSettings(rig.h.ctx));
        rig.Show([](SettingsDialog& dialog) {
            const Page page(dialog);
            QTest::mouseClick(page.intl, Qt::LeftButton);
            // Selects the group's first station, hence CityIdx 0 and EGLL below. The name is typed
            // afterwards because this click fills both fields.
            ClickItem(page.groups, 1);
            page.cityState->clear();
            QTest::keyClicks(page.cityState, "Heathrow");
            QTest::mouseClick(Control<QPushButton>(dialog, "acBitBtn1"), Qt::LeftButton);
        });
        QVERIFY(!rig.leftOpen);
        const Options& o = rig.h.ctx.AppSettings;
        QVERIFY(o.International);
        QCOMPARE(o.StateIdx, 1);
        QCOMPARE(o.CityIdx, 0);
        QCOMPARE(o.StationID, std::string("EGLL"));
        QCOMPARE(o.CityState, std::string("Heathrow"));

        rig.Show([](SettingsDialog& dialog) {
            const Page page(dialog);
            page.stationId->clear();
            QTest::keyClicks(page.stationId, "xy 1"); // used unchanged
            dialog.accept();
        });
        QCOMPARE(rig.h.ctx.AppSettings.StationID, std::string("xy 1"));
    }

    // A FIFO in the US list's place would block the dialog's opening for
    // good, a link to /dev/zero would fill the memory: both are refused with
    // a message naming the file, and the dialog works.
    void stationListThatIsNoFileOpensTheDialogWithAMessage() {
        for (const bool fifo : {true, false}) {
            SettingsRig rig;
            rig.Save(FormFromSettings(rig.h.ctx)); // no first run, whose first OK leads elsewhere
            const fs::path list = rig.h.AppDirPath() / kUsStationFile;
            // Must go first: neither mkfifo nor create_symlink replaces an existing file.
            fs::remove(list);
            if (fifo)
                QCOMPARE(::mkfifo(list.c_str(), 0600), 0);
            else
                fs::create_symlink("/dev/zero", list);
            rig.Show([](SettingsDialog& dialog) {
                const Page page(dialog);
                // A failed check leaves only this lambda, before accept(), so the dialog is then
                // not closed here.
                QCOMPARE(page.groups->count(), 0);
                page.stationId->setText("KPDX");
                dialog.accept();
            });
            QVERIFY(!rig.leftOpen);
            // Without this the loop would pass on an empty list. Several errors are allowed, but
            // each must name the file.
            QVERIFY(!rig.h.ui.errors.empty());
            for (const std::string& error : rig.h.ui.errors)
                QVERIFY2(error.find(list.string() + ": it is not a regular file") != std::string::npos,
                         error.c_str());
            QCOMPARE(rig.h.ctx.AppSettings.StationID, std::string("KPDX"));
        }
    }

    void missingStationListKeepsTheDialogUsable() {
        SettingsRig rig;
        rig.Save(FormFromSettings(rig.h.ctx));
        // The international list goes although a US station is saved. The groups are expected to
        // be empty all the same, and the fields to keep the saved values.
        fs::remove(rig.h.AppDirPath() / kIntStationFile);
        rig.Show([](SettingsDialog& dialog) {
            const Page page(dialog);
            QCOMPARE(page.groups->count(), 0);
            QCOMPARE(page.stationId->text(), QString("KEET"));
            QCOMPARE(page.cityState->text(), QString("Alabaster, Alabama"));
            page.stationId->setText("KPDX");
            dialog.accept();
        });
        QVERIFY(!rig.leftOpen);
        QVERIFY(!rig.h.ui.boxes.empty());
        // A missing list is reported in a message box, not among the errors as an irregular file
        // is, and no box with another text may appear.
        for (const FakeUi::Box& box : rig.h.ui.boxes)
            QCOMPARE(box.text, std::string("City Files are Missing, re-install Nimbrel v1.00"));
        QCOMPARE(rig.h.ctx.AppSettings.StationID, std::string("KPDX"));
    }
};

} // namespace nimbrel::test

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(nimbrel::test::SettingsStationTest)
#include "SettingsStationTest.moc"
