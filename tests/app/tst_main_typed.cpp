// What a typed text stores and shows in each kind of number box of the main window: numbers
// typed with a Japanese input method read as their half-width forms, a text that is not a
// number shows what was stored once the box is left (with a note in the status line), and a
// number too large for single precision is not stored at all.
#include <QStatusBar>

#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

class TestMainTyped : public QObject {
  Q_OBJECT

 private slots:
  void typedTextStoresAndShows_data() {
    QTest::addColumn<QString>("box");  // objectName
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("noted");
    struct Row {
      const char* text;
      float cell;
      const char* cellShown;
      float depth;
      const char* depthShown;
      float level;
      const char* levelShown;
      bool noted;
    };
    // The boxes were holding 7 (cell), 7 (掘削深さ) and 7 (孔内水位) before.
    const Row rows[] = {
        {"０．５", 0.5f, "0.50", 0.5f, "0.50", 0.5f, "0.50", false},
        {"abc", 0.0f, "", 0.0f, "0.00", noWaterLevel, "", true},
        {"1,5", 1.0f, "1.00", 1.0f, "1.00", 1.0f, "1.00", true},
        {"1e40", 7.0f, "7.00", 7.0f, "7.00", 7.0f, "7.00", true},
        {"-0", 0.0f, "0.00", 0.0f, "0.00", 0.0f, "0.00", false},
        {"  12 ", 12.0f, "12.00", 12.0f, "12.00", 12.0f, "12.00", false},
        {"－２．２５", -2.25f, "-2.25", -2.25f, "-2.25", -2.25f, "-2.25", false},
    };
    for (const Row& r : rows) {
      const QString t = QString::fromUtf8(r.text);
      QTest::addRow("R0 %s", r.text) << "R0_0" << t << r.cell << QString::fromUtf8(r.cellShown) << r.noted;
      QTest::addRow("BVdep %s", r.text) << "BVdep" << t << r.depth << QString::fromUtf8(r.depthShown) << r.noted;
      QTest::addRow("GLHigt %s", r.text) << "GLHigt" << t << r.depth << QString::fromUtf8(r.depthShown) << r.noted;
      QTest::addRow("WL %s", r.text) << "WL_0" << t << r.level << QString::fromUtf8(r.levelShown) << r.noted;
      QTest::addRow("Bbdep %s", r.text) << "Bbdep_0" << t << r.cell << QString::fromUtf8(r.cellShown) << r.noted;
    }
  }

  void typedTextStoresAndShows() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(float, stored);
    QFETCH(QString, shown);
    QFETCH(bool, noted);
    MainWindowHarness h;
    QVERIFY(h.start());
    auto* e = h.window->findChild<QLineEdit*>(box);
    QVERIFY(e);
    MeasurementRecord& r = h.record();
    float* field = box == QLatin1String("R0_0")      ? &r.resistivity[0][0]
                   : box == QLatin1String("BVdep")   ? &r.boringDepth
                   : box == QLatin1String("GLHigt")  ? &r.collarElevation
                   : box == QLatin1String("WL_0")    ? &r.waterLevels[0]
                                                     : &r.depths[0];
    QVERIFY(h.focus(e));
    MainWindowHarness::retype(e, QStringLiteral("7"));
    QVERIFY(h.focus(h.f().Chosamei));
    QCOMPARE(*field, 7.0f);
    QVERIFY(h.focus(e));
    MainWindowHarness::retype(e, typed);
    QVERIFY(h.focus(h.f().Chosamei));
    QCOMPARE(*field, stored);
    QVERIFY(*field != 0.0f || !std::signbit(*field));  // never -0
    QCOMPARE(e->text(), shown);
    const QString note = h.f().StatusBar1->currentMessage();
    QCOMPARE(note.contains(typed), noted);
    // Saved and read back, the file holds what the box shows.
    r.resistivity[0][1] = 1.0f;  // keeps row 0 in use
    r.recountRows();
    const QString path = h.path(QStringLiteral("typed.KVX"));
    QVERIFY(writeMeasurementFile(path.toStdString(), r).write.ok);
    MeasurementRecord back;
    back.clearRecordForLoad();
    QVERIFY(readMeasurementFile(path.toStdString(), back).complete);
    QCOMPARE(back.boringDepth, r.boringDepth);
    QCOMPARE(back.resistivity[0][0], r.resistivity[0][0]);
  }

  // Typing "1e40" goes through "1e4": the value of the box before it was entered comes back,
  // not 10000.
  void numberOutOfRangeKeepsTheValueBeforeTyping() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QVERIFY(h.focus(h.f().GLHigt));
    MainWindowHarness::retype(h.f().GLHigt, QStringLiteral("12.5"));
    QVERIFY(h.focus(h.f().TestDate));
    QVERIFY(h.focus(h.f().GLHigt));
    h.f().GLHigt->selectAll();
    QTest::keyClick(h.f().GLHigt, Qt::Key_Delete);
    for (const QChar ch : QStringLiteral("1e40")) h.type(h.f().GLHigt, QString(ch));
    QCOMPARE(h.record().collarElevation, 12.5f);
    QVERIFY(h.focus(h.f().TestDate));
    QCOMPARE(h.f().GLHigt->text(), QStringLiteral("12.50"));
    QVERIFY(h.f().StatusBar1->currentMessage().contains(QStringLiteral("大きすぎて")));
  }
};

QTEST_MAIN(TestMainTyped)
#include "tst_main_typed.moc"
