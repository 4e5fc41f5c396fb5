// The delivery dialog: its rules for the choices, the positions table, and the package run it
// makes with the batch tool (several surveys, a cancel in the middle, the summary).

#include <sched.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/delivery/FrmDelivery.h"
#include "core/AppState.h"
#include "core/platform/FolderLock.h"
#include "core/record/MeasurementFile.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"
#include "support/ScriptedPrompts.h"
#include "../core/DeliverableSurvey.h"

using namespace kelvora;
using kelvora::test::deliverableSurvey;

namespace {

QString fileText(const QString& path) {
  std::string bytes;
  if (!readFileBytes(path.toStdString(), bytes)) return {};
  return QString::fromStdString(decodeCp932(bytes));
}

// The data sheets in the boring folders of a TEST folder ("BRG0001/TS000001.XML", …), and the
// ones its management file lists, each with its folder.
QStringList sheetsPresent(const QString& test) {
  QStringList out;
  for (const QString& boring : QDir(test).entryList({"BRG*"}, QDir::Dirs, QDir::Name))
    for (const QString& f : QDir(test + "/" + boring).entryList({"TS*.XML"}, QDir::Files, QDir::Name))
      out << boring + "/" + f;
  return out;
}
QStringList sheetsListed(const QString& test) {
  const QString text = fileText(test + "/GRNDTST.XML");
  QStringList out;
  QString folder;
  static const QRegularExpression item(
      QStringLiteral("<フォルダ名>([^<]*)</フォルダ名>|<データシート交換用データファイル名>([^<]*)</"));
  for (auto m = item.globalMatch(text); m.hasNext();) {
    const auto one = m.next();
    if (!one.captured(1).isEmpty()) folder = one.captured(1);
    else out << folder + "/" + one.captured(2);
  }
  return out;
}

}  // namespace

class TestFrmDelivery : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<AppState> state_;
  test::ScriptedPrompts prompts_;
  std::unique_ptr<FrmDelivery> dialog_;

  QString write(const QString& name, const std::string& surveyName, const std::string& boring) {
    const QString path = dir_->filePath(name);
    MeasurementRecord rec = deliverableSurvey(surveyName, boring);
    [&] { QVERIFY(writeMeasurementFile(path.toStdString(), rec).write.ok); }();
    return path;
  }
  FrmDelivery& open() {
    dialog_ = std::make_unique<FrmDelivery>(*state_, prompts_);
    dialog_->setBatchTool(QStringLiteral(KELVORA_CLI_PATH));
    dialog_->show();
    return *dialog_;
  }
  template <typename W>
  W* child(const char* name) const {
    return dialog_->findChild<W*>(QString::fromLatin1(name));
  }
  void typePosition(int row, const QStringList& items) {
    auto* table = child<QTableWidget>("GrdPositions");
    for (int c = 0; c < items.size(); ++c) table->item(row, c + 1)->setText(items[c]);
  }
  QString testFolder() const { return dir_->filePath(QStringLiteral("納品/TEST")); }
  // Runs the dialog's 作成 and waits for the summary.
  bool runToEnd() {
    child<QPushButton>("CmdMake")->click();
    if (!dialog_->running() && !dialog_->outcome()) return false;
    QSignalSpy finished(dialog_.get(), &FrmDelivery::runFinished);
    return finished.count() > 0 || finished.wait(120000);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    state_ = std::make_unique<AppState>();
    startUp(*state_, "");
    prompts_ = test::ScriptedPrompts{};
  }
  void cleanup() { dialog_.reset(); }

  // 作成 with a choice missing or wrong names it and runs nothing.
  void refusesARunWhoseChoicesAreMissingOrWrong_data() {
    QTest::addColumn<bool>("withSurvey");
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<QStringList>("position");
    QTest::addColumn<QString>("dtd");
    QTest::addColumn<QString>("message");
    const QStringList good = {"36", "09", "21.3920", "136", "05", "55.8060", "1"};
    QTest::newRow("no survey") << false << true << good << "" << "調査ファイルを選んでください";
    QTest::newRow("no folder") << true << false << good << "" << "TESTフォルダを選んでください";
    QTest::newRow("part of a position") << true << true << QStringList{"36", "09", "", "", "", "", ""} << ""
                                        << "緯度_秒が正しくありません";
    QTest::newRow("minutes beyond 59") << true << true << QStringList{"36", "60", "21.3920", "136", "05", "55.8060", "1"}
                                       << "" << "緯度_分が正しくありません";
    QTest::newRow("no such 測地系") << true << true << QStringList{"36", "09", "21.3920", "136", "05", "55.8060", "2"}
                                    << "" << "測地系が正しくありません";
    QTest::newRow("a DTD that is not there") << true << true << good << "B1317_02.DTD" << "が見つかりません";
  }
  void refusesARunWhoseChoicesAreMissingOrWrong() {
    QFETCH(bool, withSurvey);
    QFETCH(bool, withFolder);
    QFETCH(QStringList, position);
    QFETCH(QString, dtd);
    QFETCH(QString, message);
    FrmDelivery& d = open();
    if (withSurvey) {
      d.addSurveys({write("a.KVX", "一号孔", "BV-1")});
      typePosition(0, position);
    }
    child<QLineEdit>("TxtFolder")->setText(withFolder ? testFolder() : QString());
    if (!dtd.isEmpty()) child<QLineEdit>("TxtDtd")->setText(dir_->filePath(dtd));
    QVERIFY(!d.startRun());
    QVERIFY(!d.running());
    QCOMPARE(prompts_.shown.size(), 1);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("inform"));
    QVERIFY2(prompts_.shown[0].text.contains(message), qPrintable(prompts_.shown[0].text));
    QVERIFY(!QFileInfo::exists(testFolder()));
  }

  // The surveys come from the dialog for several files (and the open survey's file); the
  // table holds one row per boring in the order each first appears, and keeps what was typed
  // for a boring while any of its surveys is chosen; the run's CSV holds only the full rows.
  void choosesSurveysAndKeepsOneRowPerBoring() {
    const QString a = write("a.KVX", "一号孔", "BV-1"), b = write("b.KVX", "二号孔", "BV-2"),
                  c = write("c.KVX", "一号孔の再検層", " BV-1 ");
    FrmDelivery& d = open();
    prompts_.filesAnswers = {QStringList{a, b}, QStringList{}};
    child<QPushButton>("CmdAdd")->click();
    child<QPushButton>("CmdAdd")->click();  // cancelled: nothing changes
    state_->currentPath = c.toStdString();
    child<QPushButton>("CmdAddOpen")->click();
    child<QPushButton>("CmdAddOpen")->click();  // already listed
    QCOMPARE(d.surveys(), (QStringList{a, b, c}));
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("openmany"));

    auto* table = child<QTableWidget>("GrdPositions");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("BV-1"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("BV-2"));
    QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
    typePosition(1, {"36", "09", "21.3920", "136", "05", "55.8060", "1"});
    QCOMPARE(d.positionsCsv(), QStringLiteral("ボーリング番号,緯度_度,緯度_分,緯度_秒,経度_度,経度_分,経度_秒,測地系\r\n"
                                              "BV-2,36,09,21.3920,136,05,55.8060,1\r\n"));

    // Removing BV-1's first survey keeps its row (another survey of it is chosen) and BV-2's
    // typed position.
    auto* list = child<QListWidget>("LstSurveys");
    list->setCurrentRow(0);
    child<QPushButton>("CmdRemove")->click();
    QCOMPARE(d.surveys(), (QStringList{b, c}));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("BV-2"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("21.3920"));

    prompts_.fileAnswers = {testFolder()};
    child<QPushButton>("CmdFolder")->click();
    QCOMPARE(prompts_.shown.last().kind, QStringLiteral("folder"));
    QCOMPARE(child<QLineEdit>("TxtFolder")->text(), QDir::toNativeSeparators(testFolder()));
  }

  // The open survey without a file cannot be chosen: it is named as to be saved first.
  void theOpenSurveyMustBeSavedFirst() {
    FrmDelivery& d = open();
    child<QPushButton>("CmdAddOpen")->click();
    QVERIFY(d.surveys().isEmpty());
    QCOMPARE(prompts_.shown.size(), 1);
    QVERIFY(prompts_.shown[0].text.contains(QStringLiteral("保存されていません")));
  }

  // A run of several surveys writes each boring's folder and the management file as the batch
  // tool does; the summary names what was written (with warnings) and what was skipped and
  // why, and its コピー puts it on the clipboard.
  void runsSeveralSurveysAndSummarisesWhatWasWrittenAndSkipped() {
    FrmDelivery& d = open();
    const QString bad = dir_->filePath("bad.KVX");
    QVERIFY(writeFileAtomically(bad.toStdString(), "not a survey").ok);
    d.addSurveys({write("a.KVX", "一号孔", "BV-1"), bad, write("b.KVX", "二号孔", "BV-2"),
                  write("c.KVX", "一号孔の再検層", "BV-1")});
    // The survey that cannot be read gives no row.
    QCOMPARE(child<QTableWidget>("GrdPositions")->rowCount(), 2);
    typePosition(0, {"36", "09", "21.3920", "136", "05", "55.8060", "1"});
    child<QLineEdit>("TxtFolder")->setText(testFolder());
    const QString dtd = dir_->filePath("B1317_02.DTD");
    QVERIFY(writeFileAtomically(dtd.toStdString(), "<!-- the user's copy -->").ok);
    child<QLineEdit>("TxtDtd")->setText(dtd);
    QVERIFY(runToEnd());

    QCOMPARE(sheetsPresent(testFolder()),
             (QStringList{"BRG0001/TS000001.XML", "BRG0001/TS000002.XML", "BRG0002/TS000001.XML"}));
    QCOMPARE(sheetsListed(testFolder()), sheetsPresent(testFolder()));
    QVERIFY(QFileInfo::exists(testFolder() + "/BRG0001/B1317_02.DTD"));
    QVERIFY(fileText(testFolder() + "/BRG0001/TS000001.XML").contains(QStringLiteral("<緯度_秒>21.3920</緯度_秒>")));

    QVERIFY(d.summaryDialog());
    const QString text = d.summaryDialog()->findChild<QPlainTextEdit*>("TxtSummary")->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("作成 3 件、スキップ 1 件")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("BRG0001/TS000002  ") + QFileInfo(dir_->filePath("c.KVX")).absoluteFilePath()));
    QVERIFY(text.contains(QStringLiteral("作成しなかった調査と理由:\n  ") + QFileInfo(bad).absoluteFilePath()));
    // BV-2 has no position: written, and named as not deliverable yet.
    const qsizetype bv2 = text.indexOf(QStringLiteral("BRG0002/TS000001"));
    QVERIFY(bv2 > 0);
    QVERIFY(text.indexOf(QStringLiteral("まだ納品できません"), bv2) > bv2);
    QVERIFY(!text.contains(QStringLiteral("中止")));

    d.summaryDialog()->findChild<QPushButton*>("CmdCopy")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    // A second run adds its pair after the first; with the tick box, it replaces this
    // program's earlier pairs of its boring instead.
    d.summaryDialog()->close();
    auto* list = child<QListWidget>("LstSurveys");
    while (list->count() > 1) delete list->takeItem(1);
    QVERIFY(runToEnd());
    QCOMPARE(sheetsPresent(testFolder()).size(), 4);
    QCOMPARE(sheetsListed(testFolder()), sheetsPresent(testFolder()));
    d.summaryDialog()->close();
    child<QCheckBox>("ChkReplace")->setChecked(true);
    QVERIFY(runToEnd());
    QCOMPARE(sheetsPresent(testFolder()), (QStringList{"BRG0001/TS000001.XML", "BRG0002/TS000001.XML"}));
    QCOMPARE(sheetsListed(testFolder()), sheetsPresent(testFolder()));

    // The dialog opened again offers the folder and the DTD file of the last run.
    open();
    QCOMPARE(child<QLineEdit>("TxtFolder")->text(), testFolder());
    QCOMPARE(child<QLineEdit>("TxtDtd")->text(), dtd);
  }

  // A folder another run is writing into: nothing is written, and the summary says so and why.
  void aFolderInUseIsLeftAsItIs() {
    FrmDelivery& d = open();
    d.addSurveys({write("a.KVX", "一号孔", "BV-1")});
    QVERIFY(QDir().mkpath(testFolder()));
    child<QLineEdit>("TxtFolder")->setText(testFolder());
    FolderLock other(testFolder().toStdString());
    QVERIFY(other.held());
    QVERIFY(runToEnd());
    QVERIFY(QDir(testFolder()).isEmpty());
    QCOMPARE(d.outcome()->exitCode, 1);
    const QString text = d.summaryDialog()->findChild<QPlainTextEdit*>("TxtSummary")->toPlainText();
    QVERIFY2(text.startsWith(QStringLiteral("何も書き出していません。")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("is in use by another run")));
  }

  // Cancel in the middle: the tool stops after the pair it is writing; the folder holds whole
  // pairs that the management file lists exactly, and the summary names the surveys not
  // written.
  void aCancelledRunLeavesWholePairsThatTheManagementFileLists() {
    // One processor: the tool takes one survey at a time, so that a cancel falls between two.
    cpu_set_t all, one;
    QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    const auto restore = qScopeGuard([&] { sched_setaffinity(0, sizeof all, &all); });

    FrmDelivery& d = open();
    constexpr int kSurveys = 200;
    QStringList inputs;
    for (int n = 1; n <= kSurveys; ++n)
      inputs << write(QStringLiteral("s%1.KVX").arg(n, 2, 10, QLatin1Char('0')), "検層", "BV-" + std::to_string(n % 3));
    d.addSurveys(inputs);
    child<QLineEdit>("TxtFolder")->setText(testFolder());
    QSignalSpy finished(&d, &FrmDelivery::runFinished);
    QVERIFY(d.startRun());
    QVERIFY(d.progressDialog());
    QTRY_VERIFY_WITH_TIMEOUT(d.progressDialog()->value() >= 1 || !d.running(), 120000);
    QVERIFY(d.running());
    QVERIFY(d.progressDialog()->labelText().contains(QStringLiteral("/ %1").arg(kSurveys)));
    QPushButton* cancel = d.progressDialog()->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("中止"));
    cancel->click();
    QVERIFY(finished.count() > 0 || finished.wait(120000));

    QVERIFY(d.outcome());
    QVERIFY2(d.outcome()->stopped, qPrintable(deliverySummaryText(*d.outcome())));
    const QStringList present = sheetsPresent(testFolder());
    QVERIFY2(!present.isEmpty() && present.size() < kSurveys, qPrintable(present.join(' ')));
    QCOMPARE(sheetsListed(testFolder()), present);
    for (const QString& sheet : present) QVERIFY(QFileInfo::exists(testFolder() + "/" + sheet.chopped(4) + ".PDF"));
    const QString text = d.summaryDialog()->findChild<QPlainTextEdit*>("TxtSummary")->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("作成 %1 件、スキップ 0 件、中止のため未作成 %2 件")
                               .arg(present.size())
                               .arg(kSurveys - present.size())),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("中止しました")));
    QVERIFY(text.contains(QFileInfo(inputs.last()).absoluteFilePath()));
  }
};

QTEST_MAIN(TestFrmDelivery)
#include "tst_FrmDelivery.moc"
