// The main window loses nothing without a word: a file read only in part is not silently
// replaced, a column insert that would push out the last column asks, New forgets the
// stratum link, characters the files cannot hold are named before the write.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QStatusBar>

#include "app/main/FileCommands.h"
#include "core/record/MeasurementFile.h"
#include "core/text/FileIO.h"
#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

const QString kSample = QStringLiteral(KELVORA_EXAMPLES_DIR "/sample.KVX");

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

class TestMainLoss : public QObject {
  Q_OBJECT

 private slots:
  // A damaged survey or a picture renamed .KVX: 上書保存 asks before it replaces the file
  // with what could be read; いいえ opens Save As; the question comes once per document.
  void saveOfFileReadInPartAsksFirst_data() {
    QTest::addColumn<QByteArray>("content");
    QFile sample(kSample);
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    QTest::newRow("damaged survey") << bytes.left(bytes.indexOf("5,5.8,0.46") + 4);
    QTest::newRow("picture renamed") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  }
  void saveOfFileReadInPartAsksFirst() {
    QFETCH(QByteArray, content);
    MainWindowHarness h;
    QVERIFY(h.start());
    const QString damaged = h.path(QStringLiteral("damaged.KVX"));
    writeBytes(damaged, content);
    h.prompts.fileAnswers = {damaged};
    h.f().actOpen->trigger();
    // いいえ: the Save As dialog, preset to the file; cancelled, nothing is written.
    h.prompts.shown.clear();
    h.prompts.yesNoAnswers = {false};
    h.prompts.fileAnswers = {std::nullopt};
    h.f().actSave->trigger();
    QCOMPARE(h.prompts.shown.size(), 2);
    QCOMPARE(h.prompts.shown[0].kind, QStringLiteral("yesno"));
    QVERIFY(h.prompts.shown[0].text.startsWith(QStringLiteral("このファイルは一部しか読み込めませんでした。")));
    QCOMPARE(h.prompts.shown[1].kind, QStringLiteral("save"));
    QCOMPARE(fileBytes(damaged), content);
    // はい: written over, and the next 上書保存 asks nothing.
    h.prompts.shown.clear();
    h.prompts.yesNoAnswers = {true};
    h.f().toolButtons[3]->trigger();
    QCOMPARE(h.prompts.shown.size(), 1);
    QVERIFY(fileBytes(damaged) != content);
    h.prompts.shown.clear();
    h.f().actSave->trigger();
    QVERIFY(h.prompts.shown.isEmpty());
  }

  void saveOfFileReadInPartToAnotherNameEndsTheQuestion() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QString damaged = h.path(QStringLiteral("damaged.KVX"));
    writeBytes(damaged, QByteArray("\"KVR003\",\"x\",\"B\",1,"));
    h.prompts.fileAnswers = {damaged};
    h.f().actOpen->trigger();
    const QString other = h.path(QStringLiteral("other.KVX"));
    h.prompts.yesNoAnswers = {false};
    h.prompts.fileAnswers = {other};
    h.f().actSave->trigger();
    QVERIFY(QFileInfo::exists(other));
    QCOMPARE(h.state.currentPath, other.toStdString());
    h.prompts.shown.clear();
    h.f().actSave->trigger();
    QVERIFY(h.prompts.shown.isEmpty());
    // A file read completely, or a new one, never asks.
    h.prompts.fileAnswers = {kSample};
    h.f().actOpen->trigger();
    const QString copy = h.path(QStringLiteral("copy.KVX"));
    QVERIFY(QFile::copy(kSample, copy));
    h.prompts.fileAnswers = {copy};
    h.f().actOpen->trigger();
    h.prompts.shown.clear();
    h.f().actSave->trigger();
    QVERIFY(h.prompts.shown.isEmpty());
  }

  // New after a survey with strata: saved and reopened, the new survey draws no strata.
  void newForgetsTheStratumLink() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QString folder = h.path(QStringLiteral("survey"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : {QStringLiteral("sample.KVX"), QStringLiteral("sample.CLM")})
      QVERIFY(QFile::copy(QStringLiteral(KELVORA_EXAMPLES_DIR "/") + name, folder + QLatin1Char('/') + name));
    h.prompts.fileAnswers = {folder + QStringLiteral("/sample.KVX")};
    h.f().actOpen->trigger();
    QVERIFY(!h.record().stratumFilePath.empty());
    QVERIFY(!h.record().layerNames[0].empty());
    h.f().actNew->trigger();
    QVERIFY(h.record().stratumFilePath.empty());
    h.record().resistivity[0][0] = 1.0f;
    const QString fresh = folder + QStringLiteral("/fresh.KVX");
    h.prompts.fileAnswers = {fresh};
    h.f().actSaveAs->trigger();
    h.prompts.fileAnswers = {fresh};
    h.f().actOpen->trigger();
    QVERIFY(h.record().stratumFilePath.empty());
    QVERIFY(h.record().layerNames[0].empty());
    QCOMPARE(h.record().layerDepths[0], 0.0f);
  }
};

QTEST_MAIN(TestMainLoss)
#include "tst_main_loss.moc"
