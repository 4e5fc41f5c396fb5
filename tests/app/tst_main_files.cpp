// New, Open, Save and Save As from the menu and the toolbar, with every answer of the
// prompts, the caption rule and the two mends: a failed save says why and keeps the
// document modified; a file read only in part is shown, then reported.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QRadioButton>

#include "app/main/FileCommands.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/FileIO.h"
#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

// KELVORA_EXAMPLES_DIR has to be a string literal, since it is joined to the file name at compile
// time. The expected texts below (No.1, 5.75, row 53) are the contents of this one survey, so
// editing the sample means editing them too.
const QString kSample = QStringLiteral(KELVORA_EXAMPLES_DIR "/sample.KVX");
const QString kFilter = QStringLiteral("地下水検層ファイル (*.KVX) (*.KVX);;すべてのファイル (*.*) (*.*)");

// Types a value into a grid box and leaves it, as a user does.
void typeInto(MainWindowHarness& h, QLineEdit* box, const QString& text) {
  // By default QVERIFY fails by a plain return, which is why this helper returns void. It leaves
  // only the helper: the test is marked failed, but its caller goes on with the next line.
  QVERIFY(h.focus(box));
  MainWindowHarness::retype(box, text);
}

// Reads a survey from disk into a record of its own, so that a test compares what was written and
// not what the window still holds. The result of the read is dropped; a failure shows only in the
// values the caller compares. recountRows() comes last because lastRow is worked out from the rows
// just read.
MeasurementRecord readBack(const QString& path) {
  MeasurementRecord r;
  r.clearRecordForLoad();
  readMeasurementFile(path.toStdString(), r);
  r.recountRows();
  return r;
}

}  // namespace

// Each test starts a window of its own, queues the answers in h.prompts, triggers a command and
// then looks at h.prompts.shown, where every prompt is recorded in the order it came. The number
// of prompts matters as much as their text, since it proves that nothing else was asked. In
// fileAnswers std::nullopt is a cancelled dialog. Qt Test calls a slot ending in _data before the
// test of the same name and runs that test once for each row.
class TestMainFiles : public QObject {
  Q_OBJECT

 private slots:
  // The typed borehole name makes the document modified, so New has to ask first. After No, the
  // box and the modified flag must both be as they were.
  void newAskedAndRefused() {
    MainWindowHarness h;
    QVERIFY(h.start());
    typeInto(h, h.f().bvno, QStringLiteral("B-7"));
    h.prompts.yesNoAnswers = {false};
    h.f().actNew->trigger();
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].caption, QStringLiteral("新規作成"));
    QCOMPARE(h.prompts.shown[0].text, QStringLiteral("データが変更されています。続けますか？"));
    QCOMPARE(h.f().bvno->text(), QStringLiteral("B-7"));
    QVERIFY(h.record().modified);
  }

  // The sample is opened first so that survey name and scale come from a file, then a style and a
  // time heading are changed. New must clear the measured data and the borehole header but leave
  // these four alone.
  void newKeepsSurveyScaleLabelsAndStyles() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.prompts.fileAnswers = {kSample};
    h.f().actOpen->trigger();
    // The style is set on the record directly, without a window, to show that New leaves the
    // format part of the record in place while it empties the data beside it.
    h.record().format.columnStyles[3].colorIndex = 14;
    h.record().format.columnStyles[3].lineStyle = 2;
    typeInto(h, h.f().Tm[2], QStringLiteral("7分後"));
    h.prompts.yesNoAnswers = {true};
    h.f().toolButtons[0]->trigger();  // 新規作成
    MainForm& f = h.f();
    QCOMPARE(f.Chosamei->text(), QStringLiteral("○○地区地下水調査業務"));
    QCOMPARE(f.CmbScl->currentText(), QStringLiteral("1/200"));
    QCOMPARE(f.Tm[2]->text(), QStringLiteral("7分後"));
    QCOMPARE(h.record().format.columnStyles[3].colorIndex, std::int16_t(14));
    QCOMPARE(h.record().format.columnStyles[3].lineStyle, std::int16_t(2));
    // What counts as empty differs by field: a water level has the marker noWaterLevel, a
    // resistivity is 0 in the record and blank in its box, and the boring depth shows its zero as
    // 0.00.
    for (int c = 0; c < 10; ++c) {
      QVERIFY(f.WL[c]->text().isEmpty());
      QCOMPARE(h.record().waterLevels[c], noWaterLevel);
    }
    QVERIFY(f.bvno->text().isEmpty());
    QCOMPARE(f.BVdep->text(), QStringLiteral("0.00"));
    QVERIFY(f.Bbdep[0]->text().isEmpty());
    QVERIFY(f.R0[0]->text().isEmpty());
    QCOMPARE(h.record().resistivity[5][1], 0.0f);
    QCOMPARE(h.window->windowHandle()->title(), QStringLiteral("地下水検層 - 新規データ"));
    QVERIFY(h.state.currentPath.empty());
    QVERIFY(!h.record().modified);
    QTRY_COMPARE(h.focused(), f.bvno);  // the survey name is kept: the borehole comes next
    // With the survey name emptied as well, the next New puts the focus there instead of in the
    // borehole box.
    f.Chosamei->clear();
    h.prompts.yesNoAnswers = {true};
    f.actNew->trigger();
    QTRY_COMPARE(h.focused(), f.Chosamei);
  }

  void openShowsTheFile() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.prompts.fileAnswers = {kSample};
    h.f().toolButtons[1]->trigger();  // 開く
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].kind, QStringLiteral("open"));
    QCOMPARE(h.prompts.shown[0].filter, kFilter);
    MainForm& f = h.f();
    QCOMPARE(h.window->windowHandle()->title(), QStringLiteral("地下水検層 - ") + kSample);
    QCOMPARE(f.bvno->text(), QStringLiteral("No.1"));
    QCOMPARE(f.BVdep->text(), QStringLiteral("30.00"));
    QCOMPARE(f.GLHigt->text(), QStringLiteral("125.40"));
    QCOMPARE(f.TestDate->text(), QStringLiteral("2026/10/14"));
    QCOMPARE(f.TxtKiji->toPlainText(), QStringLiteral("食塩 2kg 投入。\n孔内洗浄後に測定。"));
    QCOMPARE(f.WL[0]->text(), QStringLiteral("3.05"));
    QCOMPARE(f.Bbdep[0]->text(), QStringLiteral("3.50"));
    QCOMPARE(f.R0[0]->text(), QStringLiteral("5.75"));
    // R0 runs column by column with 15 visible rows each, at index column * 15 + row. Box 15 is
    // therefore the first row of the second column, not the sixteenth row.
    QCOMPARE(f.R0[15]->text(), QStringLiteral("0.42"));
    // lastRow is a zero-based index, so 53 means 54 rows. The scroll bar ends at the same number.
    QCOMPARE(h.record().lastRow, std::int16_t(53));
    QCOMPARE(h.record().rowSpan, std::int16_t(53));
    QVERIFY(f.VScroll1->isEnabled());
    QCOMPARE(f.VScroll1->maximum(), 53);
    QCOMPARE(f.LblUnit->text(), QString::fromStdString(h.record().format.resistivityUnit));
    QVERIFY(!h.record().modified);
    QTRY_COMPARE(h.focused(), f.bvno);
    QCOMPARE(h.prompts.shown.size(), 1);  // read completely: nothing more to say
  }

  // openPath() is given its path by the caller, so no dialog appears, and with nothing modified
  // there is no question either. Caption, grid and modified flag must come out as after 開く.
  void openNamedAtStartAsksNothing() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.window->fileCommands().openPath(kSample);
    QVERIFY(h.prompts.shown.isEmpty());
    QCOMPARE(h.window->windowHandle()->title(), QStringLiteral("地下水検層 - ") + kSample);
    QCOMPARE(h.f().R0[0]->text(), QStringLiteral("5.75"));
    QVERIFY(!h.record().modified);
  }

  void openAnswers() {
    MainWindowHarness h;
    QVERIFY(h.start());
    typeInto(h, h.f().bvno, QStringLiteral("B-1"));
    typeInto(h, h.f().R0[0], QStringLiteral("4.5"));
    // No: nothing happens, no dialog.
    h.prompts.yesNoAnswers = {false};
    h.f().actOpen->trigger();
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].caption, QStringLiteral("ファイルを開く"));
    QVERIFY(h.record().modified);
    // Yes, then cancel the dialog: nothing changes. The edits are still unsaved (quitting
    // asks) and can still be undone.
    h.prompts.yesNoAnswers = {true};
    h.prompts.fileAnswers = {std::nullopt};
    h.f().actOpen->trigger();
    // The count runs over the whole test: the question answered No, then the second question and
    // the cancelled dialog.
    QCOMPARE(h.prompts.shown.size(), 3);
    QCOMPARE(h.f().bvno->text(), QStringLiteral("B-1"));
    QCOMPARE(h.f().R0[0]->text(), QStringLiteral("4.5"));  // still as typed, in the box being edited
    QCOMPARE(h.record().resistivity[0][0], 4.5f);
    // windowTitle() gives the text with Qt's [*] placeholder still in it, whether or not anything
    // is modified. The mark itself depends on isWindowModified(), which is waited for below, while
    // the record's own flag is checked at once.
    QCOMPARE(h.window->windowTitle(), QStringLiteral("地下水検層 - 新規データ[*]"));
    QTRY_VERIFY(h.window->isWindowModified());
    QVERIFY(h.record().modified);
    QVERIFY(h.state.edits.canUndo());
    // Undo takes back the last edit, the 4.5 in the grid, which proves that the cancelled Open
    // left the undo history usable and not merely present.
    h.f().actUndo->trigger();
    QCOMPARE(h.record().resistivity[0][0], 0.0f);
  }

  // A command's change (a row inserted) survives a cancelled Open in the same way, and the
  // shutdown question still guards it.
  void cancelledOpenKeepsACommandsChange() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.prompts.fileAnswers = {kSample};
    h.f().actOpen->trigger();
    QVERIFY(h.focus(h.f().R0[2]));
    h.f().actRowInsert->trigger();
    QVERIFY(h.record().modified);
    // Read after the insert at row 2, so this is the value that stood in row 2 and was pushed down
    // to row 3. Had the cancelled Open loaded the file again, the file's own row 3 would be back
    // here.
    const float moved = h.record().resistivity[3][0];
    h.prompts.shown.clear();
    h.prompts.yesNoAnswers = {true};
    h.prompts.fileAnswers = {std::nullopt};
    h.f().actOpen->trigger();
    QCOMPARE(h.prompts.shown.size(), 2);
    QVERIFY(h.record().modified);
    QCOMPARE(h.record().resistivity[3][0], moved);
    QCOMPARE(h.window->windowTitle(), QStringLiteral("地下水検層 - ") + kSample + QStringLiteral("[*]"));
    QVERIFY(h.state.edits.canUndo());
    h.prompts.shown.clear();
    h.prompts.yesNoAnswers = {false};
    // close() returns false when the window refuses to close, which is how the No to the question
    // shows here.
    QVERIFY(!h.window->close());
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].text, QStringLiteral("データが変更されています。終了しますか？"));
  }

  // A name with no file behind it is accepted without a message: the dialog is the only prompt,
  // the caption takes the name, and the empty record counts as unmodified.
  void openOfMissingNameGivesEmptyRecord() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QString missing = h.path(QStringLiteral("nothing.KVX"));
    h.prompts.fileAnswers = {missing};
    h.f().actOpen->trigger();
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.window->windowHandle()->title(), QStringLiteral("地下水検層 - ") + missing);
    QVERIFY(h.f().R0[0]->text().isEmpty());
    QVERIFY(!h.record().modified);
  }

  void openReadInPartShowsThenSays() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QFile sample(kSample);
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    // Cut the file in the middle of the grid: the rows before the cut are read.
    const int cut = bytes.indexOf("5,5.8,0.46");
    // indexOf() gives -1 when the sample has no such row. Without this check the cut below would
    // then keep just the first three bytes (-1 + 4) and test something else.
    QVERIFY(cut > 0);
    const QString damaged = h.path(QStringLiteral("damaged.KVX"));
    QFile out(damaged);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Four bytes past the start of the match leave "5,5." at the end, so the file stops inside a
    // number and not at the end of a line.
    out.write(bytes.left(cut + 4));
    // The window reads this file while out is still in scope, so it must be closed here; until
    // then bytes may still sit in QFile's buffer.
    out.close();
    h.prompts.fileAnswers = {damaged};
    h.f().actOpen->trigger();
    QCOMPARE(h.prompts.shown.size(), 2);
    QCOMPARE(h.prompts.shown[1].kind, QStringLiteral("inform"));
    QCOMPARE(h.prompts.shown[1].caption, QStringLiteral("ファイルを開く"));
    QVERIFY(h.prompts.shown[1].text.startsWith(QStringLiteral("ファイルの一部しか読み込めませんでした。")));
    QVERIFY(h.prompts.shown[1].text.contains(QStringLiteral("行目")));
    QCOMPARE(h.f().bvno->text(), QStringLiteral("No.1"));
    QCOMPARE(h.f().R0[0]->text(), QStringLiteral("5.75"));
    // A file read in part still becomes the open document: the caption shows its path and it
    // counts as unmodified.
    QCOMPARE(h.window->windowHandle()->title(), QStringLiteral("地下水検層 - ") + damaged);
    QVERIFY(!h.record().modified);
  }

  // The two rows keep two messages apart: a link in no known layout is reported as not read at
  // all, a damaged XML as read only in part.
  void openSaysWhenTheLinkedStrataCannotBeReadWhole_data() {
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<QByteArray>("linkBytes");
    QTest::addColumn<QString>("says");
    QFile cut(QStringLiteral(KELVORA_FIXTURES_DIR "/strata/BEDCUT.XML"));
    QVERIFY(cut.open(QIODevice::ReadOnly));
    QTest::newRow("no known layout") << QStringLiteral("strata.BOR") << QByteArray("XYZ Lv999\r\n")
                                     << QStringLiteral("リンクされている地層区分ファイルを読み込めませんでした。");
    QTest::newRow("damaged boring exchange XML") << QStringLiteral("strata.XML") << cut.readAll()
                                                 << QStringLiteral("リンクされている地層区分ファイルの一部しか読み込めませんでした。");
  }

  void openSaysWhenTheLinkedStrataCannotBeReadWhole() {
    QFETCH(QString, linkName);
    QFETCH(QByteArray, linkBytes);
    QFETCH(QString, says);
    MainWindowHarness h;
    QVERIFY(h.start());
    QFile sample(kSample);
    QVERIFY(sample.open(QIODevice::ReadOnly));
    QByteArray bytes = sample.readAll();
    // Points the survey's link at the test's own file. replace() changes nothing when the pattern
    // is not found, so the sample must name its link in exactly this form.
    bytes.replace("\"\",\"sample.CLM\"", "\"\",\"" + linkName.toLatin1() + "\"");
    const QString survey = h.path(QStringLiteral("linked.KVX"));
    // The linked file goes into the same folder as the survey because the link holds a bare file
    // name. Each QFile is closed at the end of its turn, so both are complete on disk before Open.
    for (const auto& [name, content] : {std::pair{survey, bytes}, std::pair{h.path(linkName), linkBytes}}) {
      QFile out(name);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(content);
    }
    h.prompts.fileAnswers = {survey};
    h.f().actOpen->trigger();
    QCOMPARE(h.prompts.shown.size(), 2);
    QCOMPARE(h.prompts.shown[1].kind, QStringLiteral("inform"));
    QVERIFY2(h.prompts.shown[1].text.startsWith(says), qPrintable(h.prompts.shown[1].text));
    QVERIFY(h.prompts.shown[1].text.contains(QDir::toNativeSeparators(h.path(linkName))));
    QCOMPARE(h.f().R0[0]->text(), QStringLiteral("5.75"));  // the survey itself was read
  }

  void openRoundsHeaderNumbers() {
    MainWindowHarness h;
    QVERIFY(h.start());
    {
      MeasurementRecord r;
      // 30.125 is exact in binary and lies halfway between two hundredths; 30.13 below therefore
      // requires halves to go up, where rounding to even would give 30.12. The float 12.345f lies
      // slightly above its decimal value and becomes 12.35. Box and record must both hold the
      // rounded number.
      r.boringDepth = 30.125f;
      r.collarElevation = 12.345f;
      // A file without a scale text must come back as 1/200, in the box and in the record.
      r.scaleText.clear();
      r.resistivity[0][0] = 1.0f;
      r.recountRows();
      QVERIFY(writeMeasurementFile(h.path(QStringLiteral("deep.KVX")).toStdString(), r).write.ok);
    }
    h.prompts.fileAnswers = {h.path(QStringLiteral("deep.KVX"))};
    h.f().actOpen->trigger();
    QCOMPARE(h.f().BVdep->text(), QStringLiteral("30.13"));
    QCOMPARE(h.record().boringDepth, 30.13f);
    QCOMPARE(h.f().GLHigt->text(), QStringLiteral("12.35"));
    QCOMPARE(h.record().collarElevation, 12.35f);
    QCOMPARE(h.f().CmbScl->currentText(), QStringLiteral("1/200"));
    QCOMPARE(h.record().scaleText, std::string("1/200"));
  }

  void saveOfNewDocument() {
    MainWindowHarness h;
    QVERIFY(h.start());
    typeInto(h, h.f().R0[0], QStringLiteral("2.5"));
    // Cancelled: nothing written, still modified, and quitting asks.
    h.prompts.fileAnswers = {std::nullopt};
    h.f().actSave->trigger();
    QCOMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].kind, QStringLiteral("save"));
    QCOMPARE(h.prompts.shown[0].filter, kFilter);
    QVERIFY(h.record().modified);
    QVERIFY(QDir(h.dir.path()).entryList({"*.KVX"}, QDir::Files).isEmpty());
    h.prompts.yesNoAnswers = {false};
    QVERIFY(!h.window->close());
    QCOMPARE(h.prompts.shown.last().text, QStringLiteral("データが変更されています。終了しますか？"));
    // A name chosen: written, the caption shows it, and Save then needs no dialog.
    const QString path = h.path(QStringLiteral("first.KVX"));
    h.prompts.fileAnswers = {path};
    h.f().toolButtons[3]->trigger();  // 上書保存
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(h.window->windowHandle()->title(), QStringLiteral("地下水検層 - ") + path);
    QVERIFY(!h.record().modified);
    typeInto(h, h.f().R0[1], QStringLiteral("2.75"));
    // From here the document has a file, so Save must write without adding any prompt to this
    // count.
    const int shownBefore = h.prompts.shown.size();
    h.f().actSave->trigger();
    QCOMPARE(h.prompts.shown.size(), shownBefore);
    QCOMPARE(readBack(path).resistivity[1][0], 2.75f);
    QVERIFY(!h.record().modified);
  }

  // Rows typed after an empty row: every save command asks, naming the row and how many
  // rows hold values after it; Yes writes rows up to the gap, No writes nothing and puts the
  // focus into the empty row. A survey without such rows is saved without a question.
  void saveAsksBeforeLeavingOutRowsAfterAGap_data() {
    QTest::addColumn<int>("command");  // 0 上書保存 (menu), 1 名前を付けて保存, 2 toolbar 上書保存, 3 toolbar 保存
    QTest::addColumn<bool>("answer");
    QTest::newRow("上書保存, はい") << 0 << true;
    QTest::newRow("上書保存, いいえ") << 0 << false;
    QTest::newRow("名前を付けて保存, いいえ") << 1 << false;
    QTest::newRow("toolbar 上書保存, いいえ") << 2 << false;
    QTest::newRow("toolbar 保存, はい") << 3 << true;
  }
  void saveAsksBeforeLeavingOutRowsAfterAGap() {
    QFETCH(int, command);
    QFETCH(bool, answer);
    MainWindowHarness h;
    QVERIFY(h.start());
    for (int r = 0; r < 54; ++r) {
      h.record().depths[r] = 0.5f * (r + 1);
      if (r == 9) continue;  // 投入前–10分後 of row 10 emptied
      for (int c = 0; c < 4; ++c) h.record().resistivity[r][c] = 1.0f + r;
    }
    const QString path = h.path(QStringLiteral("gap.KVX"));
    // The two 上書保存 commands get a document that already has a path, the two 保存 commands one
    // without, which take the path from the dialog. Nothing exists at the path yet, so after No
    // the absence of the file proves that nothing was written.
    h.state.currentPath = command == 0 || command == 2 ? path.toStdString() : std::string();
    h.prompts.fileAnswers = {path};
    h.prompts.yesNoAnswers = {answer};
    // The order follows the numbers of the command column, not the toolbar: button 3 is 上書保存 and
    // button 2 is 保存.
    QAction* actions[] = {h.f().actSave, h.f().actSaveAs, h.f().toolButtons[3], h.f().toolButtons[2]};
    actions[command]->trigger();
    QCOMPARE(h.prompts.shown[0].kind, QStringLiteral("yesno"));
    QCOMPARE(h.prompts.shown[0].caption, QStringLiteral("ファイルの保存"));
    QVERIFY2(h.prompts.shown[0].text.startsWith(QStringLiteral("10行目の「投入前」～「10分後」が空のため")),
             qPrintable(h.prompts.shown[0].text));
    // Rows 0 to 8 are written, which leaves 54 - 9 = 45. Row 9 itself is among them, because it
    // still holds its depth of 5.0.
    QVERIFY(h.prompts.shown[0].text.contains(QStringLiteral("値のある45行は書き込まれません")));
    QVERIFY(h.prompts.shown[0].defaultNo);  // a stray Enter (or the "y" of a file name) drops nothing
    if (answer) {
      // lastRow 8 is the row before the gap. Row 20 held 1 + 20 = 21, so it reads 0 from the file
      // and stays 21 in the window: saving leaves rows out of the file without deleting them.
      const MeasurementRecord back = readBack(path);
      QCOMPARE(back.lastRow, std::int16_t(8));
      QCOMPARE(back.resistivity[20][0], 0.0f);
      QCOMPARE(h.record().resistivity[20][0], 21.0f);  // still in the window's record
    } else {
      QVERIFY(!QFileInfo::exists(path));
      QCOMPARE(h.prompts.shown.size(), 1);  // no file dialog either
      // Box 9 is visible row 9 of the first column. recordRow() turns a box index into a row of
      // the record, and the two agree here because the grid is not scrolled.
      QTRY_COMPARE(MainWindowHarness::focused(), static_cast<QWidget*>(h.f().R0[9]));
      QCOMPARE(h.editor().recordRow(9), 9);
    }
  }

  // Typed with the → direction: Enter after the last value of a row enters the next row's
  // depth box, which takes the automatic depth step. That depth is the program's, not the
  // user's: saving asks nothing. A depth typed there, or a value beside the filled depth,
  // still counts.
  void theFilledDepthAfterTheDataIsNoRowLeftOut_data() {
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("asks");
    QTest::newRow("filled depth only") << QString() << false;
    QTest::newRow("depth retyped") << QStringLiteral("depth") << true;
    QTest::newRow("value beside it") << QStringLiteral("value") << true;
  }
  void theFilledDepthAfterTheDataIsNoRowLeftOut() {
    QFETCH(QString, then);
    QFETCH(bool, asks);
    MainWindowHarness h;
    QVERIFY(h.start());
    MainForm& f = h.f();
    f.OptNHoukou[1]->setChecked(true);  // →
    // Clearing the last six headings makes column 3 the end of a row, so that Enter there goes on
    // to the depth box of the next row.
    for (int c = 4; c < 10; ++c) f.Tm[c]->clear();  // four time columns in use
    for (int row = 0; row < 3; ++row) {
      QVERIFY(h.focus(f.Bbdep[row]));
      // The depths are 1.5, 2.0 and 2.5, a step of 0.5, from which the program fills 3.00 into the
      // fourth row.
      MainWindowHarness::retype(f.Bbdep[row], QString::number(1.5 + 0.5 * row));
      for (int c = 0; c < 4; ++c) {
        // Enter comes before each value, moving from the depth to column 0 and then onwards. The
        // last value of a row is thus not yet left when the loop ends, and the Enter after the
        // loops is the one that reaches the filled depth box.
        MainWindowHarness::enter(h.focused());
        QTRY_COMPARE(h.focused(), static_cast<QWidget*>(f.R0[c * 15 + row]));
        MainWindowHarness::type(f.R0[c * 15 + row], QStringLiteral("3.3"));
      }
    }
    MainWindowHarness::enter(h.focused());
    QTRY_COMPARE(h.focused(), static_cast<QWidget*>(f.Bbdep[3]));
    QCOMPARE(f.Bbdep[3]->text(), QStringLiteral("3.00"));  // the automatic step
    if (then == QLatin1String("depth")) {
      MainWindowHarness::retype(f.Bbdep[3], QStringLiteral("3.2"));
    } else if (then == QLatin1String("value")) {
      // Index 9 * 15 + 3 is row 3 of the last column. The first four columns of that row stay
      // empty, so it still ends the data, but now it holds something the user typed.
      QVERIFY(h.focus(f.R0[9 * 15 + 3]));
      MainWindowHarness::type(f.R0[9 * 15 + 3], QStringLiteral("1"));
    }
    const QString path = h.path(QStringLiteral("typed.KVX"));
    h.prompts.fileAnswers = {path};
    h.prompts.yesNoAnswers = {true};
    f.actSaveAs->trigger();
    // The question about rows left out comes before the file dialog, so the first prompt alone
    // tells whether it was asked.
    QCOMPARE(h.prompts.shown[0].kind, asks ? QStringLiteral("yesno") : QStringLiteral("save"));
    // The same in all three cases: the three full rows are written, and the fourth is not, whether
    // or not it was asked about.
    QCOMPARE(readBack(path).lastRow, std::int16_t(2));
  }

  void saveOfFarRowsAfterAGapScrollsToTheEmptyRow() {
    MainWindowHarness h;
    QVERIFY(h.start());
    for (int r = 0; r < 40; ++r) h.record().resistivity[r][0] = 1.0f;
    // Rows 0 to 39 are filled, so row 40 is the empty one. Row 60 is the only row with a value
    // after it, hence the 1 in the message; the blank rows between are not counted.
    h.record().resistivity[60][2] = 5.0f;
    h.prompts.yesNoAnswers = {false};
    h.f().actSaveAs->trigger();
    QVERIFY(h.prompts.shown[0].text.contains(QStringLiteral("値のある1行")));
    QTRY_VERIFY(MainWindowHarness::focused() != nullptr);
    const int k = h.f().R0.size();
    int at = -1;
    for (int i = 0; i < k; ++i)
      if (h.f().R0[i] == MainWindowHarness::focused()) at = i;
    QVERIFY(at >= 0 && at < 15);  // column 投入前
    // Row 40 is not among the 15 rows shown at the start, so the grid has to scroll before the
    // focus can go there. The test does not fix which box shows it, only that the box stands for
    // row 40.
    QCOMPARE(h.editor().recordRow(at), 40);
  }

  void saveAsAlwaysAsksAndKeepsTheTypedName() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.prompts.fileAnswers = {kSample};
    h.f().actOpen->trigger();
    // The toolbar's 保存 is Save As: it asks even though the document has a file.
    const QString plain = h.path(QStringLiteral("test"));
    h.prompts.fileAnswers = {plain};
    h.f().toolButtons[2]->trigger();
    QCOMPARE(h.prompts.shown.last().kind, QStringLiteral("save"));
    QCOMPARE(h.prompts.shown.last().text, kSample);  // preset to the document's file
    // The name is used as typed: no extension is added, and the document moves to the new path.
    QVERIFY(QFileInfo::exists(plain));
    QVERIFY(!QFileInfo::exists(plain + QStringLiteral(".KVX")));
    QCOMPARE(h.state.currentPath, plain.toStdString());
    QCOMPARE(readBack(plain).lastRow, std::int16_t(53));
    // Cancelled Save As changes nothing.
    h.prompts.fileAnswers = {std::nullopt};
    h.f().actSaveAs->trigger();
    QCOMPARE(h.state.currentPath, plain.toStdString());
  }

  void failedSaveSaysWhyAndStaysModified() {
    MainWindowHarness h;
    QVERIFY(h.start());
    typeInto(h, h.f().R0[0], QStringLiteral("3"));
    // The folder does not exist, so the write fails. Path and caption may change only after a
    // successful write, otherwise the next Save would aim at a file that was never made.
    const QString bad = h.path(QStringLiteral("no/such/folder/x.KVX"));
    h.prompts.fileAnswers = {bad};
    h.f().actSaveAs->trigger();
    QCOMPARE(h.prompts.shown.size(), 2);
    QCOMPARE(h.prompts.shown[1].kind, QStringLiteral("inform"));
    QVERIFY(h.prompts.shown[1].text.startsWith(QStringLiteral("ファイルを書き込めませんでした。")));
    QVERIFY(h.prompts.shown[1].text.contains(QStringLiteral("x.KVX")));
    QVERIFY(h.record().modified);
    QCOMPARE(h.window->windowHandle()->title(), QStringLiteral("地下水検層 - 新規データ"));
    QVERIFY(h.state.currentPath.empty());
  }

  // Characters Shift_JIS cannot hold are named by their fields before the write: いいえ writes
  // nothing, はい writes "?"; double quotes inside texts are reported after the write.
  void saveNamesWhatTheFileCannotHoldFirst() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.record().resistivity[0][0] = 1.0f;
    // 𠮷 and the emoji have no Shift_JIS code. The double quotes further down do have one, but
    // clash with the quotes around texts in the file, so they are reported separately.
    h.f().Chosamei->setText(QStringLiteral("𠮷田"));
    h.f().Tm[4]->setText(QStringLiteral("😀分後"));
    h.f().TestPsn->setText(QStringLiteral("山田\"太郎\""));
    const QString path = h.path(QStringLiteral("lossy.KVX"));
    h.prompts.fileAnswers = {path};
    h.prompts.yesNoAnswers = {false};
    h.f().actSaveAs->trigger();
    // This question follows the file dialog, unlike the one about rows after a gap, which precedes
    // it.
    QCOMPARE(h.prompts.shown.size(), 2);
    QCOMPARE(h.prompts.shown[1].kind, QStringLiteral("yesno"));
    const QString question = h.prompts.shown[1].text;
    QVERIFY(question.contains(QStringLiteral("　・調査名\n")));
    // Headings are counted from 1 in the message, so Tm[4] is named as the fifth column.
    QVERIFY(question.contains(QStringLiteral("経過時間の見出し（5列目）")));
    QVERIFY(!question.contains(QStringLiteral("試験者")));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(h.record().modified);
    h.prompts.shown.clear();
    h.prompts.fileAnswers = {path};
    h.prompts.yesNoAnswers = {true};
    h.f().actSaveAs->trigger();
    // Dialog, question, then the report after the write. That report covers the quotes only, since
    // the question already dealt with the characters that become "?".
    QCOMPARE(h.prompts.shown.size(), 3);
    QCOMPARE(h.prompts.shown[2].kind, QStringLiteral("inform"));
    QVERIFY(!h.prompts.shown[2].text.contains(QStringLiteral("「?」")));
    QVERIFY(h.prompts.shown[2].text.contains(QStringLiteral("「”」")));
    QVERIFY(!h.record().modified);  // written all the same
    // One "?" stands for the whole character, although 𠮷 takes two UTF-16 units in a QString.
    QCOMPARE(readBack(path).surveyName, std::string("?田"));
  }

  void notesTypedThenSavedFromToolbar() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.record().resistivity[0][0] = 1.0f;
    QVERIFY(h.focus(h.f().TxtKiji));
    h.type(h.f().TxtKiji, QStringLiteral("雨天"));
    const QString path = h.path(QStringLiteral("notes.KVX"));
    h.prompts.fileAnswers = {path};
    h.f().toolButtons[2]->trigger();
    // Triggering the toolbar action does not move the focus, so the notes box never loses it. Save
    // has to collect the text itself and cannot rely on the box being left.
    QVERIFY(h.f().TxtKiji->hasFocus());
    QCOMPARE(readBack(path).notes, std::string("雨天"));
  }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainFiles)
#include "tst_main_files.moc"
