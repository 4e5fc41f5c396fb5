// What the chart format and options dialogs set survives the real files: the measurement file
// saved from the window and the settings file written at shutdown, read again by a new start.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "app/dialogs/FrmGrOption.h"
#include "app/dialogs/FrmSettei.h"
#include "core/dialogs/OptionsForm.h"
#include "core/record/FixedTables.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"
#include "support/DialogHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

// Runs `edit` on the modal dialog D that `open` brings up, once it is active.
template <typename D, typename Edit>
void inDialog(MainWindowHarness& h, QAction* open, Edit edit) {
  bool reached = false;
  // The timer is queued before trigger(), which does not return while the dialog runs its own
  // event loop; the lambda fires inside that loop. The edit therefore has to close the dialog
  // itself, or trigger() never comes back.
  QTimer::singleShot(0, [&] {
    auto* d = h.window->findChild<D*>();
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    edit(*d);
    reached = true;
  });
  open->trigger();
  // A failed QVERIFY in the lambda leaves just the lambda, so the flag carries that failure, or a
  // dialog that never came up, out to here.
  QVERIFY(reached);
}

template <typename W>
W* named(QWidget& d, const QString& name) {
  return d.findChild<W*>(name);
}

void retype(QWidget* w, const QString& text) { test::retypeBox(w, text); }

// Picks an item as a user would. setCurrentIndex() does not emit activated, so the signal is sent
// by hand for handlers that listen to it. The text has to match a whole item, and a missing item
// fails with its name.
void choose(QComboBox* box, const QString& item) {
  const int i = box->findText(item);
  QVERIFY2(i >= 0, qPrintable(item));
  box->setCurrentIndex(i);
  emit box->activated(i);
}

}  // namespace

class TestSettingsDialogsFiles : public QObject {
  Q_OBJECT

 private slots:
  // Two windows are started one after the other on the same folder. The inner scope destroys the
  // first before the second starts, so what the second knows can come just from the two files;
  // `saved` and `options` are declared outside to outlive it.
  void everyValueComesBackAfterSaveShutdownAndStart() {
    QTemporaryDir folder;
    const QString kvx = folder.filePath("survey.KVX");
    ChartFormat saved;
    PendingOptions options;
    {
      MainWindowHarness h;
      QVERIFY(h.start(folder.path()));
      h.record().boringDepth = 30;
      inDialog<FrmSettei>(h, h.f().actChartFormat, [](FrmSettei& d) {
        QTest::mouseClick(named<QRadioButton>(d, "OptSakuzu_1"), Qt::LeftButton);
        retype(named<QComboBox>(d, "CmbMax"), "20");
        QTest::mouseClick(named<QCheckBox>(d, "ChkTaisu"), Qt::LeftButton);
        QTest::mouseClick(named<QRadioButton>(d, "OptSindo_1"), Qt::LeftButton);
        retype(named<QLineEdit>(d, "SkSindo_0"), "2.5");
        // The two limits are expected back as the last two entries of depthRange, {1, 2.5, 18}.
        retype(named<QLineEdit>(d, "SkSindo_1"), "18");
        retype(named<QComboBox>(d, "CmbMemori_0"), "5");
        retype(named<QComboBox>(d, "CmbMemori_1"), "2");
        // The three tick boxes fill depthTicks in order, giving {5, 2, 10}.
        retype(named<QComboBox>(d, "CmbMemori_2"), "10");
        QTest::mouseClick(named<QRadioButton>(d, "OptHanrei_0"), Qt::LeftButton);
        retype(named<QLineEdit>(d, "LftMgn"), "40");
        retype(named<QLineEdit>(d, "BtmMgn"), "25");
        // The suffix _3 is the index into columnStyles, so these boxes change columnStyles[3] and
        // the final checks read that entry.
        choose(named<QComboBox>(d, "CmbSensyu_3"), "2点線");
        choose(named<QComboBox>(d, "CmbColor_3"), "09明るい青");
        retype(named<QLineEdit>(d, "TxtFutosa_3"), "4");
        choose(named<QComboBox>(d, "CmbMark_3"), "◇");
        retype(named<QLineEdit>(d, "TxtOkisa_3"), "7.5");
        named<QCheckBox>(d, "ChkSakuzu_3")->click();
        // These clicks toggle whatever state the boxes start in; the settings file is expected to
        // hold AutoJudge=0 and FlawAnalys=1 afterwards.
        named<QCheckBox>(d, "ChkHantei")->click();
        named<QCheckBox>(d, "ChkFlwDir")->click();
        named<QPushButton>(d, "CmdOK")->click();
      });
      QVERIFY(h.record().modified);
      // One answer for each of the three colour buttons clicked below, in click order: the second
      // button gives judgementColors[1] = rgb(40, 50, 60). They must be set before the dialog
      // opens, because inDialog() returns after it has closed.
      h.prompts.colorAnswers = {QColor(1, 2, 3), QColor(40, 50, 60), QColor(200, 100, 0)};
      inDialog<FrmGrOption>(h, h.f().actOptions, [](FrmGrOption& d) {
        for (int i = 0; i < kOptionTitleBoxes; ++i) {
          QLineEdit* e = named<QLineEdit>(d, QStringLiteral("TxbTousui_%1").arg(i));
          // Adding to the present text makes each title differ from its starting value, so a title
          // that was not written or not read shows up as a difference.
          retype(e, e->text() + QStringLiteral("改"));
        }
        retype(named<QLineEdit>(d, "TxbTousui_8"), "Ω･m");
        retype(named<QLineEdit>(d, "TxbKenso_3"), "2.5");
        named<QTabWidget>(d, "SSTab1")->setCurrentIndex(1);
        retype(named<QLineEdit>(d, "TxbKenso_0"), "1");
        retype(named<QLineEdit>(d, "TxbKenso_1"), "4");
        // Typed as a percentage and kept as a fraction: 88 becomes recoveryCriterion 0.88 and the
        // line Kangen=0.88.
        retype(named<QLineEdit>(d, "TxbKenso_2"), "88");
        for (int i = 0; i < 3; ++i) named<QPushButton>(d, QStringLiteral("CmdColChange_%1").arg(i))->click();
        named<QPushButton>(d, "CmdOK")->click();
      });
      QCOMPARE(h.f().LblUnit->text(), QStringLiteral("Ω･m"));
      // Copies, taken while the first window still exists. The checks that follow separate a value
      // the dialogs failed to set from one the files lost.
      saved = h.record().format;
      options = currentOptions(h.state.settings, h.record());
      QCOMPARE(saved.depthTicks, (std::array<std::int16_t, 3>{5, 2, 10}));
      QCOMPARE(options.recoveryCriterion, 0.88f);
      QCOMPARE(options.judgementColors[1], rgb(40, 50, 60));

      h.prompts.fileAnswers = {kvx};
      h.f().actSaveAs->trigger();
      QVERIFY(!h.record().modified);
      QVERIFY(h.window->close());  // shutdown writes the settings file
    }

    std::string bytes;
    QVERIFY(readFileBytes(folder.filePath("KVRSET.INI").toStdString(), bytes));
    const QString ini = QString::fromStdString(decodeCp932(bytes));
    // Each entry ends with its line break so that the whole value is matched: LineWidth2=40 would
    // not pass for LineWidth2=4. The first colour, (1, 2, 3), is stored with red in the low byte:
    // 1 + 2*256 + 3*65536 = 197121.
    for (const char* line : {"Tani2=Ω･m\r\n", "Column=地層区分改\r\n", "HanteiColor1=197121\r\n", "Kangen=0.88\r\n",
                             "LineWidth2=4\r\n", "AutoJudge=0\r\n", "FlawAnalys=1\r\n", "BEDcoefficient=2.50\r\n"})
      QVERIFY2(ini.contains(QString::fromUtf8(line)), line);

    MainWindowHarness again;
    QVERIFY(again.start(folder.path()));
    // The settings file keeps each judgement colour as its value; the components stay those
    // of the defaults, only used to rebuild a colour the file does not give.
    options.judgementRGB = factoryOptions().judgementRGB;
    // Compared before the measurement file is opened, since currentOptions() also reads the record
    // and opening would bring in values from that file.
    QCOMPARE(currentOptions(again.state.settings, again.record()), options);
    QCOMPARE(again.state.settings.autoJudge, std::int16_t(0));
    QCOMPARE(again.state.settings.flowDirectionAnalysis, std::int16_t(1));
    QCOMPARE(again.f().LblUnit->text(), QStringLiteral("Ω･m"));
    QCOMPARE(again.record().chartName, std::string("地下水検層解析図改"));  // the start-up chart name

    again.prompts.fileAnswers = {kvx};
    again.f().actOpen->trigger();
    const ChartFormat& f = again.record().format;
    QCOMPARE(f.plotKind, saved.plotKind);
    QCOMPARE(f.plotMax, std::int16_t(20));
    QCOMPARE(f.depthRange, (std::array<float, 3>{1, 2.5f, 18}));
    QCOMPARE(f.depthTicks, saved.depthTicks);
    QCOMPARE(f.legendPosition, std::int16_t(0));
    QCOMPARE(f.leftMargin, std::int16_t(40));
    QCOMPARE(f.bottomMargin, std::int16_t(25));
    QCOMPARE(f.logScale, std::int16_t(1));
    QCOMPARE(f.resistivityUnit, std::string("Ω･m"));
    QCOMPARE(f.conversionFactor, 2.5f);
    for (std::size_t k = 0; k < kTimeColumns; ++k) {
      const ColumnStyle &a = f.columnStyles[k], &b = saved.columnStyles[k];
      QVERIFY2(a.lineStyle == b.lineStyle && a.colorIndex == b.colorIndex && a.lineWidth == b.lineWidth &&
                   a.marker == b.marker && a.markerSize == b.markerSize && a.drawn == b.drawn,
               qPrintable(QStringLiteral("column %1").arg(k)));
    }
    // Literal values are checked besides the comparison with `saved`, which would also pass if the
    // dialog had ignored the input. The list items come back as numbers: "2点線" as 2 and "09明るい青"
    // as 9.
    const ColumnStyle& third = f.columnStyles[3];
    QCOMPARE(third.lineStyle, std::int16_t(2));
    QCOMPARE(third.colorIndex, std::int16_t(9));
    QCOMPARE(third.lineWidth, std::int16_t(4));
    QCOMPARE(third.marker, std::string("◇"));
    QCOMPARE(third.markerSize, 7.5f);
    QCOMPARE(third.drawn, std::int16_t(0));
    // Reading a file must not count as an edit.
    QVERIFY(!again.record().modified);
  }
};

QTEST_MAIN(TestSettingsDialogsFiles)
#include "tst_settings_dialogs_files.moc"
