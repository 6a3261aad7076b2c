// Message boxes one at a time: what timers and downloads report while a box
// is open (they run in its event loop) waits for that box to close, and an
// error is not shown again while its box stands or waits.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/QtUi.h"

namespace nimbrel::test {
namespace {

QList<QMessageBox*> VisibleBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

// The text of every message box as it comes up, and the most that ever
// stood at once.
class BoxLog final : public QObject {
  public:
    BoxLog() { qApp->installEventFilter(this); }
    ~BoxLog() override { qApp->removeEventFilter(this); }
    BoxLog(const BoxLog&) = delete;
    BoxLog& operator=(const BoxLog&) = delete;

    QStringList shown;
    qsizetype mostAtOnce = 0;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(object)) {
                shown << box->text();
                mostAtOnce = std::max(mostAtOnce, VisibleBoxes().size());
            }
        return false;
    }
};

// The user presses the default button of the box in front.
void PressOnTheOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    QAbstractButton* button = box->defaultButton();
    (button ? button : box->buttons().first())->click();
}

// Runs one step every few milliseconds from a timer of its own, as the
// program's timers and downloads come, until every step has run and no box
// is left; boxes still open after the last step are closed, so a test of
// boxes that pile up ends too.
void RunSteps(const std::vector<std::function<void()>>& steps) {
    std::size_t next = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (next < steps.size())
            steps[next++]();
        else
            PressOnTheOpenBox();
    });
    driver.start(10);
    QTRY_VERIFY(next == steps.size() && VisibleBoxes().isEmpty());
}

// Asks for a box from the event loop, the way a download's end does: the
// step that asks returns at once, whatever the box does.
void Later(std::function<void()> ask) {
    QTimer::singleShot(0, qApp, std::move(ask));
}

class MessageBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void errorsStandOnceAndWaitForTheOpenBox() {
        QtUi ui;
        BoxLog log;
        const std::string a = "Not written: /home/user/sigs/SIG_nb_default.txt";
        const std::string b = "Cannot read /home/user/templates/nb_html.htm";
        const auto report = [&ui](const std::string& text) {
            return [&ui, text] { Later([&ui, text] { ui.ReportError(text); }); };
        };
        RunSteps({
            report(a),         // stands
            report(a),         // while it stands: not again
            report(b),         // waits for a
            report(b),         // waits already
            report(a),         // still stands
            PressOnTheOpenBox, // a closes, b comes
            report(b),         // stands
            report(a),         // waits for b
            PressOnTheOpenBox, // b closes, a comes again
            PressOnTheOpenBox,
        });
        QCOMPARE(log.shown, QStringList({QString::fromStdString(a), QString::fromStdString(b),
                                         QString::fromStdString(a)}));
        QCOMPARE(log.mostAtOnce, 1);
    }

    // An OK box is told once; a question waits its turn however often it
    // is asked, as each asker needs the answer.
    void okBoxesStandOnceAndQuestionsEachWaitTheirTurn() {
        QtUi ui;
        BoxLog log;
        std::vector<MsgAnswer> answers;
        const auto missing = [&ui] { Later([&ui] { ui.ShowError("The templates folder is missing"); }); };
        const auto question = [&ui, &answers] {
            Later([&ui, &answers] {
                answers.push_back(
                    ui.MessageBox("Confirm", "Undo the set-up?", MsgIcon::Question, MsgButtons::YesNo));
            });
        };
        RunSteps(
            {missing, missing, question, question, PressOnTheOpenBox, PressOnTheOpenBox, PressOnTheOpenBox});
        QCOMPARE(log.shown,
                 QStringList({"The templates folder is missing", "Undo the set-up?", "Undo the set-up?"}));
        QCOMPARE(log.mostAtOnce, 1);
        QCOMPARE(answers, (std::vector<MsgAnswer>{MsgAnswer::No, MsgAnswer::No}));
    }
};

} // namespace
} // namespace nimbrel::test

QTEST_MAIN(nimbrel::test::MessageBoxTest)
#include "MessageBoxTest.moc"
