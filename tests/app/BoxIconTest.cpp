// The symbols of the program's message boxes on a high-density screen: the
// suite runs with QT_SCALE_FACTOR=2.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/Art.h"
#include "app/QtUi.h"

namespace nimbrel::test {
namespace {

// Opens a box through the Ui and hands back the symbol it showed.
QPixmap SymbolShownBy(const std::function<void()>& openBox) {
    QPixmap shown;
    // openBox blocks while its modal box is up, so the look at the box has to be queued before it.
    // The timer fires inside the box's own event loop.
    QTimer::singleShot(0, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->iconPixmap();
            // Closing the box ends that loop and lets openBox return. The symbol is copied first,
            // as the box may not outlive the call.
            box->done(0);
        }
    });
    openBox();
    return shown;
}

// Images of different formats compare as unequal even when they look alike, so both sides of a
// comparison are brought to this one format.
QImage Pixels(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The box tests go through QtUi as the program does, while the ratio tests call ArtAtRatio
// directly and so do not depend on the screen.
class BoxIconTests : public QObject {
    Q_OBJECT
  private slots:
    void everyBoxShowsItsSymbolAtTheScreensDensity_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("art");
        QTest::newRow("information") << 0 << "box_information";
        QTest::newRow("warning") << 1 << "box_warning";
        QTest::newRow("question") << 2 << "box_question";
        QTest::newRow("error") << 3 << "box_critical";
        QTest::newRow("notice") << 4 << "box_information";
        QTest::newRow("error report") << 5 << "box_critical";
    }
    void everyBoxShowsItsSymbolAtTheScreensDensity() {
        QFETCH(int, kind);
        QFETCH(QString, art);
        // The expected sizes hold only at this ratio; a run without the scale factor stops here
        // instead of failing on a picture.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        QtUi ui;
        const QPixmap shown = SymbolShownBy([&ui, kind] {
            static constexpr MsgIcon kIcons[] = {MsgIcon::Information, MsgIcon::Warning, MsgIcon::Question,
                                                 MsgIcon::Error};
            // Kinds 0 to 3 index kIcons. Kinds 4 and 5 take no icon argument, so they show which
            // symbol NoticeBox and ReportError choose themselves.
            if (kind < 4)
                ui.MessageBox("Nimbrel", "Text", kIcons[kind], MsgButtons::Ok);
            else if (kind == 4)
                ui.NoticeBox("Nimbrel", "Text");
            else
                ui.ReportError("Text");
        });
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        // 32 logical pixels at ratio 2 make 64 device pixels, the size of the @2x drawing, which
        // must arrive unscaled.
        QCOMPARE(shown.size(), QSize(64, 64));
        const QImage drawn(QStringLiteral(":/nimbrel/") + art + QStringLiteral("@2x.png"));
        QVERIFY(!drawn.isNull());
        QCOMPARE(Pixels(shown), drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void aBoxWithoutSymbolShowsNone() {
        QtUi ui;
        const QPixmap shown =
            SymbolShownBy([&ui] { ui.MessageBox("Nimbrel", "Text", MsgIcon::None, MsgButtons::Ok); });
        QVERIFY(shown.isNull());
    }

    // Between the two drawn sizes the picture is brought to the ratio's
    // device pixels, so the toolkit need not scale it once more.
    void aPictureFitsEveryRatio_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("devicePixels");
        QTest::newRow("1") << 1.0 << 32;
        // 32 times 1.5 gives 48 device pixels.
        QTest::newRow("1.5") << 1.5 << 48;
        QTest::newRow("2") << 2.0 << 64;
    }
    void aPictureFitsEveryRatio() {
        QFETCH(qreal, ratio);
        QFETCH(int, devicePixels);
        const QPixmap picture = ArtAtRatio("box_warning.png", ratio);
        QCOMPARE(picture.size(), QSize(devicePixels, devicePixels));
        QCOMPARE(picture.devicePixelRatio(), ratio);
    }

    void aMissingPictureIsNull() { QVERIFY(ArtAtRatio("no_such_picture.png", 2.0).isNull()); }
};

} // namespace nimbrel::test

QTEST_MAIN(nimbrel::test::BoxIconTests)
#include "BoxIconTest.moc"
