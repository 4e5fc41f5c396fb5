// The spreadsheet commands through the window: Ctrl+V of a block into the grid and the water
// levels, the copy of the table, CSV written and read back, and undo and redo of each kind of
// step with the modified flag following the saved state.
#include <QAction>
#include <QClipboard>
#include <QPushButton>
#include <QStatusBar>

#include "app/main/FileCommands.h"
#include "app/main/TableCommands.h"
#include "core/record/GridTable.h"
#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

const QString kSample = QStringLiteral(KELVORA_EXAMPLES_DIR "/sample.KVX");

QLineEdit* cell(MainWindowHarness& h, int column, int viewportRow) { return h.f().R0[column * 15 + viewportRow]; }

void pasteKey(QWidget* w) { QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier); }
void undoKey(QWidget* w) { QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier); }
void redoKey(QWidget* w) { QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier); }

}  // namespace

class TestMainTable : public QObject {
  Q_OBJECT

 private slots:
  void pasteABlockFromTheFocusedBox() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.record().resistivity[3][2] = 7.0f;
    h.editor().refreshGrid();
    QVERIFY(h.focus(cell(h, 1, 2)));
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\t3\r\n\tabc\t１２．５\r\n"));
    pasteKey(cell(h, 1, 2));
    QCOMPARE(h.record().resistivity[2][1], 1.0f);
    QCOMPARE(h.record().resistivity[2][3], 3.0f);
    // "abc" empties its box: the old 7 came from neither the record's paste nor the block.
    QCOMPARE(h.record().resistivity[3][2], 0.0f);
    QVERIFY(cell(h, 2, 3)->text().isEmpty());
    QCOMPARE(h.record().resistivity[3][3], 12.5f);
    QCOMPARE(cell(h, 3, 3)->text(), QStringLiteral("12.50"));
    QVERIFY(h.record().modified);
    const QString note = h.window->tableCommands().lastNote();
    QVERIFY2(note.contains(QStringLiteral("5 個")) && note.contains(QStringLiteral("飛ばしたセル 1 個")), qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("数値でないため空欄にしたセル: 4行目の「5分後」")), qPrintable(note));
    QCOMPARE(h.window->statusBar()->currentMessage(), note);
    QTRY_COMPARE(h.focused(), cell(h, 1, 2));
  }

  void pasteIntoTheDepthsScrollsAsFarAsTheBlockReaches() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QVERIFY(h.focus(h.f().Bbdep[0]));
    QString block;
    for (int r = 0; r < 30; ++r) block += QStringLiteral("%1\t%2\n").arg(r + 1).arg(r + 0.5);
    QGuiApplication::clipboard()->setText(block);
    pasteKey(h.f().Bbdep[0]);
    QCOMPARE(h.record().depths[29], 30.0f);
    QCOMPARE(h.record().resistivity[29][0], 29.5f);
    QCOMPARE(h.record().rowSpan, std::int16_t(29));
    QVERIFY(h.f().VScroll1->isEnabled());
  }

  void pasteIntoTheWaterLevels() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QVERIFY(h.focus(h.f().WL[1]));
    QGuiApplication::clipboard()->setText(QStringLiteral("3.1\t\t3.3\n"));
    pasteKey(h.f().WL[1]);
    QCOMPARE(h.record().waterLevels[1], 3.1f);
    QCOMPARE(h.record().waterLevels[2], noWaterLevel);
    QCOMPARE(h.record().waterLevels[3], 3.3f);
    QCOMPARE(h.f().WL[3]->text(), QStringLiteral("3.30"));
    QCOMPARE(h.f().WL[2]->text(), QString());
  }

  void pasteOutsideTheGridTypesIntoTheBox() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QVERIFY(h.focus(h.f().Chosamei));
    QGuiApplication::clipboard()->setText(QStringLiteral("調査"));
    pasteKey(h.f().Chosamei);
    QCOMPARE(h.f().Chosamei->text(), QStringLiteral("調査"));
    QCOMPARE(h.record().surveyName, std::string("調査"));
  }

  void copyTheTableOfTheSample() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.window->fileCommands().openPath(kSample);
    h.f().actTableCopy->trigger();
    const QString text = QGuiApplication::clipboard()->text();
    QCOMPARE(text, QString::fromStdString(tabSeparatedText(gridTable(h.record()))));
    QVERIFY(text.startsWith(QStringLiteral("No.\t深度(m)\t投入前\t")));
    QCOMPARE(text.count(QStringLiteral("\r\n")), h.record().lastRow + 3);
  }

  void csvWrittenAndReadBackThroughTheWindow() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.window->fileCommands().openPath(kSample);
    const MeasurementRecord original = h.record();
    const QString csv = h.path(QStringLiteral("sample.CSV"));
    h.prompts.fileAnswers = {csv};
    h.f().actCsvExport->trigger();
    QCOMPARE(h.prompts.shown.last().kind, QStringLiteral("save"));
    QCOMPARE(h.prompts.shown.last().text, QStringLiteral(KELVORA_EXAMPLES_DIR "/sample.CSV"));
    QVERIFY(QFile::exists(csv));

    // Refused: the question is answered No, and nothing changes.
    h.prompts.fileAnswers = {csv};
    h.prompts.yesNoAnswers = {false};
    h.record().resistivity[0][0] = 1.0f;
    h.f().actCsvImport->trigger();
    QCOMPARE(h.prompts.shown.last().kind, QStringLiteral("yesno"));
    QCOMPARE(h.record().resistivity[0][0], 1.0f);

    h.prompts.fileAnswers = {csv};
    h.prompts.yesNoAnswers = {true};
    h.f().actCsvImport->trigger();
    QCOMPARE(h.record().resistivity, original.resistivity);
    QCOMPARE(h.record().depths, original.depths);
    QCOMPARE(h.record().lastRow, original.lastRow);
    QCOMPARE(cell(h, 0, 0)->text(), QStringLiteral("5.75"));

    // A line that cannot be read is named by its line in the file and the grid No. it names;
    // a line with one bad cell keeps what reads, and the cell is named.
    QFile bad(h.path(QStringLiteral("bad.csv")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("No.,深度(m),投入前,投入直後\r\n1,2,3\r\n2,x,4\r\nx3,5,5\r\n");
    bad.close();
    h.prompts.fileAnswers = {bad.fileName()};
    h.prompts.yesNoAnswers = {true};
    h.f().actCsvImport->trigger();
    QCOMPARE(h.prompts.shown.last().kind, QStringLiteral("inform"));
    const QString said = h.prompts.shown.last().text;
    QVERIFY2(said.contains(QStringLiteral("次の行は読み込めなかったため、取り込んでいません。\nファイルの4行目")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("ファイルの3行目（No.2）の「深度」")), qPrintable(said));
    QCOMPARE(h.record().depths[0], 2.0f);
    QCOMPARE(h.record().depths[1], 0.0f);
    QCOMPARE(h.record().resistivity[1][0], 4.0f);  // the value beside the bad depth is kept

    // A file without one line of the table (a picture chosen by mistake) is refused before the
    // question, and the grid stays.
    QFile picture(h.path(QStringLiteral("picture.csv")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    picture.close();
    const MeasurementRecord before = h.record();
    const int shown = h.prompts.shown.size();
    h.prompts.fileAnswers = {picture.fileName()};
    h.prompts.yesNoAnswers = {true};
    h.f().actCsvImport->trigger();
    QCOMPARE(h.prompts.shown.size(), shown + 2);  // the file dialog and the refusal, no question
    QCOMPARE(h.prompts.shown.last().kind, QStringLiteral("inform"));
    QVERIFY(h.prompts.shown.last().text.contains(QStringLiteral("表の行がない")));
    QCOMPARE(h.record().depths, before.depths);
    QCOMPARE(h.record().resistivity, before.resistivity);
  }

  void undoAndRedoTypingRowCommandsAndPastes() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QVERIFY(h.focus(cell(h, 0, 0)));
    h.type(cell(h, 0, 0), QStringLiteral("5.5"));
    h.enter(cell(h, 0, 0));  // leaves the box: one step
    QTRY_VERIFY(h.focused() != cell(h, 0, 0));
    QVERIFY(h.focus(h.f().Chosamei));
    h.type(h.f().Chosamei, QStringLiteral("A"));
    undoKey(h.f().Chosamei);  // the typing in the box it is still in
    QCOMPARE(h.record().surveyName, std::string());
    QCOMPARE(h.f().Chosamei->text(), QString());
    QCOMPARE(h.record().resistivity[0][0], 5.5f);
    undoKey(h.f().Chosamei);
    QCOMPARE(h.record().resistivity[0][0], 0.0f);
    QCOMPARE(cell(h, 0, 0)->text(), QString());
    QVERIFY(!h.record().modified);  // back at the state of the new document
    redoKey(h.f().Chosamei);
    QCOMPARE(h.record().resistivity[0][0], 5.5f);
    QCOMPARE(cell(h, 0, 0)->text(), QStringLiteral("5.50"));
    QVERIFY(h.record().modified);

    // A row command is one step.
    QVERIFY(h.focus(cell(h, 0, 0)));
    QTest::mouseClick(h.f().CmdIns, Qt::LeftButton);
    QCOMPARE(h.record().resistivity[1][0], 5.5f);
    h.f().actUndo->trigger();
    QCOMPARE(h.record().resistivity[0][0], 5.5f);
    QCOMPARE(h.record().resistivity[1][0], 0.0f);

    // A paste is one step.
    QVERIFY(h.focus(cell(h, 2, 0)));
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4\n"));
    pasteKey(cell(h, 2, 0));
    QCOMPARE(h.record().resistivity[1][3], 4.0f);
    undoKey(cell(h, 2, 0));
    QCOMPARE(h.record().resistivity[0][2], 0.0f);
    QCOMPARE(h.record().resistivity[1][3], 0.0f);
    QCOMPARE(h.record().resistivity[0][0], 5.5f);
  }

  void undoBackToTheSavedStateAndNewClearsTheSteps() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.window->fileCommands().openPath(kSample);
    QVERIFY(!h.record().modified);
    QVERIFY(h.focus(cell(h, 0, 0)));
    h.retype(cell(h, 0, 0), QStringLiteral("9"));
    QVERIFY(h.record().modified);
    undoKey(cell(h, 0, 0));
    QCOMPARE(h.record().resistivity[0][0], 5.75f);
    QVERIFY(!h.record().modified);

    // After a save, that state is the one that is not modified.
    h.retype(cell(h, 0, 0), QStringLiteral("9"));
    h.prompts.fileAnswers = {h.path(QStringLiteral("copy.KVX"))};
    QVERIFY(h.window->fileCommands().saveDocumentAs());
    QVERIFY(!h.record().modified);
    undoKey(cell(h, 0, 0));
    QCOMPARE(h.record().resistivity[0][0], 5.75f);
    QVERIFY(h.record().modified);
    redoKey(cell(h, 0, 0));
    QCOMPARE(h.record().resistivity[0][0], 9.0f);
    QVERIFY(!h.record().modified);

    h.prompts.yesNoAnswers = {true};
    h.f().actNew->trigger();
    h.f().actUndo->trigger();
    QCOMPARE(h.record().resistivity[0][0], 0.0f);
    QVERIFY(!h.record().modified);
  }
};

QTEST_MAIN(TestMainTable)
#include "tst_main_table.moc"
