// The stratum layer editor: the name list, typing and keys, 挿入 / 削除, pages, 開く and the two
// saves with their rules, the questions about unsaved layers, and the link's effect on modified.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/main/KVRmain.h"
#include "app/strata/FrmClm.h"
#include "core/AppState.h"
#include "core/chart/ChartPage.h"
#include "core/draw/RecordingSurface.h"
#include "core/strata/StratumFile.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"
#include "support/MainWindowHarness.h"
#include "support/Cp932Files.h"
#include "support/ScriptedPrompts.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

// Drives the stratum layer editor through a real window with simulated focus, keys and clicks,
// then checks the widgets, the record and the files on disk. A test fills the record, calls
// open(), queues the answers the coming questions will take, acts, and reads prompts_.shown to see
// what was asked. Answers have to be queued before the action, because the questions are answered
// while the click or save call is still running. The editor and the tests share one record in
// state_, so an edit in a box can be checked in rec() and a change to rec() is what a later save
// writes.
QString qs(const std::string& s) { return QString::fromStdString(s); }
// The build must define KELVORA_FIXTURES_DIR as a plain string literal, because it is joined to
// "/strata/" at compile time.
QString fixture(const char* name) { return QStringLiteral(KELVORA_FIXTURES_DIR "/strata/") + QString::fromUtf8(name); }

// Compared as a whole text, so a change to the editor's wording has to be made here too.
const QString kUnsaved = QStringLiteral("地層区分が保存されていません。保存しますか？");

}  // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one. The
// window is built from state_ and prompts_ and is declared after them, so it is also destroyed
// before them.
class TestFrmClm : public QObject {
  Q_OBJECT

 private:
  // Serves as the program folder and holds the files the tests write; Qt removes it when the
  // object is destroyed.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<AppState> state_;
  test::ScriptedPrompts prompts_;
  std::unique_ptr<FrmClm> w_;

  QString path(const QString& name) const { return dir_->filePath(name); }
  MeasurementRecord& rec() { return state_->record; }

  // Builds the new window before the old one is released, so a test may call it twice on the same
  // state. Keyboard focus needs an active window, hence the wait; it gives false on a timeout, so
  // callers wrap it in QVERIFY.
  bool open() {
    w_ = std::make_unique<FrmClm>(*state_, prompts_);
    w_->show();
    w_->activateWindow();
    return QTest::qWaitForWindowActive(w_.get());
  }
  // The index is the row on the page shown, from 0, and not the layer slot: on the second page row
  // 2 is slot 12. A name that matches no widget gives null.
  QLineEdit* depth(int r) const { return w_->findChild<QLineEdit*>(QStringLiteral("SouDep_%1").arg(r)); }
  QComboBox* name(int r) const { return w_->findChild<QComboBox*>(QStringLiteral("Kubun_%1").arg(r)); }
  QLabel* rowLabel(int r) const { return w_->findChild<QLabel*>(QStringLiteral("LblNo_%1").arg(r)); }
  QLineEdit* link() const { return w_->findChild<QLineEdit*>(QStringLiteral("ClmFName")); }
  // CmdInDl_0 is 挿入 and CmdInDl_1 is 削除; CmdNewSave_1 is 上書保存.
  QPushButton* button(const char* n) const { return w_->findChild<QPushButton*>(QString::fromLatin1(n)); }
  QRadioButton* pageChoice(int p) const { return w_->findChild<QRadioButton*>(QStringLiteral("OptFNOsel_%1").arg(p)); }
  static QStringList items(QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
  }
  // Slot s gets depth s + 1 and name "層" with the same number, so slot 3 holds 4.0 and "層4". Slots
  // from count on keep what they had.
  void setLayers(int count) {
    for (int s = 0; s < count; ++s) rec().setLayer(s, {static_cast<float>(s + 1), "層" + std::to_string(s + 1)});
  }
  // Uses a record of its own, so the editor's record and its modified mark stay untouched. Depths
  // go in steps of 1.5: the first layer is at 1.5 and the twelfth at 18.
  QString writeClm(const QString& file, int count) {
    MeasurementRecord r;
    for (int s = 0; s < count; ++s) r.setLayer(s, {static_cast<float>(s + 1) * 1.5f, "層" + std::to_string(s + 1)});
    writeStratumFile(path(file).toStdString(), r);
    return path(file);
  }
  // Gives the kinds in the order asked. Comparing the whole list also proves that no further
  // question came up.
  QStringList shownKinds() const {
    QStringList k;
    for (const auto& s : prompts_.shown) k << s.kind;
    return k;
  }

 private slots:
  // Gives each test a new folder, state and prompt script. appFolder is set after startUp() so
  // that the temporary folder is the one that stands, and KVLITEM.TXT is created there.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    state_ = std::make_unique<AppState>();
    startUp(*state_, "");
    state_->appFolder = dir_->path().toStdString();
    prompts_ = test::ScriptedPrompts();
  }
  // Destroys the window while the state and prompts it was built from still exist; the next init()
  // replaces both.
  void cleanup() { w_.reset(); }

  void firstOpeningCreatesTheNameListAndShowsPageOne() {
    rec().setLayer(0, {2.5f, "表土"});
    // A name with depth 0 counts as an empty row on screen: both boxes stay blank while the record
    // keeps the name.
    rec().setLayer(1, {0.0f, "名だけ"});
    rec().setLayer(2, {12.345f, "砂"});
    // Only the link text is expected to appear. Opening the window does not load this path or
    // replace the layers set above.
    rec().stratumFilePath = "/d/a.CLM";
    QVERIFY(open());
    const QStringList defaults = {"粘性土", "砂質土", "礫混り土", "軟岩", "中硬岩", "硬岩", "移動層", "不動層", "移動岩塊", "基岩"};
    QString expected;
    // The list file has one quoted name to a line, each ended by CR LF, in cp932.
    for (const QString& n : defaults) expected += QLatin1Char('"') + n + QStringLiteral("\"\r\n");
    QCOMPARE(qs(test::cp932FileText(path("KVLITEM.TXT"))), expected);
    for (int r = 0; r < kEditorRows; ++r) QCOMPARE(items(name(r)), defaults);
    QCOMPARE(depth(0)->text(), QStringLiteral("2.50"));
    QCOMPARE(name(0)->currentText(), QStringLiteral("表土"));
    QCOMPARE(depth(1)->text(), QString());
    QCOMPARE(name(1)->currentText(), QString());
    QCOMPARE(rec().layerNames[1], std::string("名だけ"));  // filling stores nothing back
    // The box shows two decimals, but the stored depth must not be rounded merely by being shown.
    QCOMPARE(rec().layerDepths[2], 12.345f);
    QCOMPARE(link()->text(), QStringLiteral("/d/a.CLM"));
    // The & stands before the last digit, so the access key is that digit: row 1 gets Alt+1 and
    // row 10 gets Alt+0.
    QCOMPARE(rowLabel(0)->text(), QStringLiteral("(&1)"));
    QCOMPARE(rowLabel(9)->text(), QStringLiteral("(1&0)"));
    QVERIFY(pageChoice(0)->isChecked());
    QCOMPARE(w_->windowTitle(), QStringLiteral("地層区分"));
    QCOMPARE(button("CmdNewSave_1")->text(), QStringLiteral("上書保存(&O)"));
    QVERIFY(!rec().modified);
    QVERIFY(prompts_.shown.isEmpty());

    // 砂質土 typed and left goes to the front of every list; each box keeps its text.
    QVERIFY(MainWindowHarness::focus(name(3)));
    MainWindowHarness::type(name(3), QStringLiteral("砂質土"));
    QVERIFY(MainWindowHarness::focus(depth(4)));
    for (int r = 0; r < kEditorRows; ++r) QCOMPARE(items(name(r)).mid(0, 3), (QStringList{"砂質土", "粘性土", "礫混り土"}));
    QCOMPARE(name(0)->currentText(), QStringLiteral("表土"));
    QCOMPARE(name(3)->currentText(), QStringLiteral("砂質土"));
    // 砂質土 was already in the list, so it is moved and not added: the count stays at 10.
    QCOMPARE(name(3)->count(), 10);
  }

  void typingStoresAtOnceAndKeysMoveAlongTheRows() {
    QVERIFY(open());
    QVERIFY(MainWindowHarness::focus(depth(1)));
    QCOMPARE(w_->currentRow(), 1);
    MainWindowHarness::type(depth(1), QStringLiteral("2.5"));
    // Checked before the box is left: the record follows each change of text, while the
    // two-decimal form appears only on leaving.
    QCOMPARE(rec().layerDepths[1], 2.5f);
    MainWindowHarness::enter(depth(1));
    // Enter goes from the depth to the name of the same row, and from the name to the depth of the
    // next row. QTRY_VERIFY lets the event loop run until the focus has moved.
    QTRY_VERIFY(name(1)->hasFocus());
    QCOMPARE(depth(1)->text(), QStringLiteral("2.50"));
    MainWindowHarness::type(name(1), QStringLiteral("玉石"));
    QCOMPARE(rec().layerNames[1], std::string("玉石"));
    MainWindowHarness::enter(name(1));
    QTRY_VERIFY(depth(2)->hasFocus());
    MainWindowHarness::type(depth(2), QStringLiteral("abc"));
    QTest::keyClick(depth(2), Qt::Key_Up);
    QTRY_VERIFY(depth(1)->hasFocus());
    // Text that is no number shows what was stored (nothing), and the note says so.
    QCOMPARE(depth(2)->text(), QString());
    QCOMPARE(w_->findChild<QLabel*>(QStringLiteral("LblNote"))->text(),
             QStringLiteral("「abc」は数値として読めないため、空欄としました。"));
    QCOMPARE(rec().layerDepths[2], 0.0f);
    QCOMPARE(depth(1)->selectedText(), QStringLiteral("2.50"));  // entering selects the whole text
    QTest::keyClick(depth(1), Qt::Key_Up);
    QTRY_VERIFY(depth(0)->hasFocus());
    // The rows form a ring within the page: Up from row 0 lands on row 9, and Down from row 9 on
    // row 0.
    QTest::keyClick(depth(0), Qt::Key_Up);
    QTRY_VERIFY(depth(9)->hasFocus());
    QTest::keyClick(depth(9), Qt::Key_Down);
    QTRY_VERIFY(depth(0)->hasFocus());
    // Full-width digits are a number; a number too large to hold keeps the depth entered with.
    QVERIFY(MainWindowHarness::focus(depth(3)));
    MainWindowHarness::type(depth(3), QStringLiteral("１２．５"));
    QCOMPARE(rec().layerDepths[3], 12.5f);
    QTest::keyClick(depth(3), Qt::Key_Down);
    QTRY_VERIFY(depth(4)->hasFocus());
    QCOMPARE(depth(3)->text(), QStringLiteral("12.50"));
    QVERIFY(MainWindowHarness::focus(depth(3)));
    MainWindowHarness::type(depth(3), QStringLiteral("1e40"));
    // 1e40 is beyond the range of a float (about 3.4e38), so typing it must leave the stored 12.5
    // alone.
    QCOMPARE(rec().layerDepths[3], 12.5f);
    QTest::keyClick(depth(3), Qt::Key_Down);
    QTRY_VERIFY(depth(4)->hasFocus());
    QCOMPARE(depth(3)->text(), QStringLiteral("12.50"));

    QVERIFY(MainWindowHarness::focus(link()));
    // Up from the link box goes to the page choice and Enter goes to the first depth box.
    QTest::keyClick(link(), Qt::Key_Up);
    QTRY_VERIFY(pageChoice(0)->hasFocus());
    QVERIFY(MainWindowHarness::focus(link()));
    MainWindowHarness::enter(link());
    QTRY_VERIFY(depth(0)->hasFocus());
    QVERIFY2(!rec().modified, "layers are not part of the measurement file");

    // Typing a path links it without reading it, and the measurement file holds the link.
    QVERIFY(MainWindowHarness::focus(link()));
    MainWindowHarness::type(link(), QStringLiteral("x.CLM"));
    QCOMPARE(rec().stratumFilePath, std::string("x.CLM"));
    QVERIFY(rec().modified);
  }

  void usedNamesMoveToTheFrontAndTheFileKeepsTheOrder() {
    QString twenty;
    for (int i = 1; i <= 20; ++i) twenty += QStringLiteral("\"名%1\"\r\n").arg(i);
    // Written before open(), since the window reads the list when it is opened. With 20 names the
    // list is full, so a new name has to push one out.
    QVERIFY(writeFileAtomically(path("KVLITEM.TXT").toStdString(), encodeCp932(twenty.toStdString())).ok);
    QVERIFY(open());
    QCOMPARE(name(4)->count(), 20);
    QVERIFY(MainWindowHarness::focus(name(0)));
    MainWindowHarness::type(name(0), QStringLiteral("名5"));
    QVERIFY(MainWindowHarness::focus(depth(1)));
    for (int r = 0; r < kEditorRows; ++r) QCOMPARE(name(r)->itemText(0), QStringLiteral("名5"));
    QCOMPARE(name(0)->currentText(), QStringLiteral("名5"));  // each box keeps its text
    QVERIFY(MainWindowHarness::focus(name(1)));
    MainWindowHarness::type(name(1), QStringLiteral("玉石混り砂礫"));
    QVERIFY(MainWindowHarness::focus(name(2)));
    // 名5 was moved to the front first, then the new name was put before it, which leaves 名1 third.
    QCOMPARE(items(name(2)).mid(0, 3), (QStringList{"玉石混り砂礫", "名5", "名1"}));
    QCOMPARE(name(2)->count(), 20);
    // The new name makes 21, so 名20 falls off the end and 名19 becomes the last.
    QCOMPARE(name(2)->itemText(19), QStringLiteral("名19"));  // the last name is dropped
    // Picking a name from the list is typing it.
    name(2)->setCurrentIndex(3);
    // Index 3 held 名2 at that moment, after 玉石混り砂礫, 名5 and 名1.
    QCOMPARE(rec().layerNames[2], std::string("名2"));
    // The layers typed above are in no file, so closing asks. No discards nothing but the save:
    // the name list is written all the same.
    prompts_.yesNoCancelAnswers = {PromptAnswer::No};
    button("CmdCancel")->click();
    QTRY_VERIFY(!w_->isVisible());
    const std::string file = test::cp932FileText(path("KVLITEM.TXT"));
    // 名2 was picked in a box that was not left before closing, yet it leads the file: closing
    // counts the name in the current box as used.
    QVERIFY(file.rfind("\"名2\"\r\n\"玉石混り砂礫\"\r\n\"名5\"\r\n\"名1\"\r\n\"名3\"\r\n", 0) == 0);
    QCOMPARE(std::count(file.begin(), file.end(), '\n'), 20);
  }

  void insertAndDeleteOnRowThreeUseTheSpareSlot() {
    setLayers(5);
    QVERIFY(open());
    // Focusing a box in row 3 makes it the current row. The buttons act on that row even after the
    // focus has passed to the button itself.
    QVERIFY(MainWindowHarness::focus(depth(3)));
    // Enter on the focused button presses it, as Space does.
    QVERIFY(MainWindowHarness::focus(button("CmdInDl_0")));
    QTest::keyClick(button("CmdInDl_0"), Qt::Key_Return);
    QTRY_VERIFY(depth(3)->hasFocus());
    // 挿入 repeats the current row and moves the rest down one: 層1 to 層5 become 層1, 層2, 層3, 層4, 層4,
    // 層5.
    QCOMPARE(name(3)->currentText(), QStringLiteral("層4"));
    QCOMPARE(name(4)->currentText(), QStringLiteral("層4"));
    QCOMPARE(name(5)->currentText(), QStringLiteral("層5"));
    QCOMPARE(rec().layerNames[5], std::string("層5"));
    button("CmdInDl_1")->click();
    QTRY_VERIFY(depth(3)->hasFocus());
    // 削除 takes out one of the two 層4 rows and moves the rest up, so 層5 is back in row 4 and row 5
    // is blank.
    QCOMPARE(name(4)->currentText(), QStringLiteral("層5"));
    QCOMPARE(depth(5)->text(), QString());
    // Slot 20 is the spare behind the 20 slots of the two pages; with a short table it stays
    // empty.
    QCOMPARE(rec().layerDepths[20], 0.0f);

    // A full table: 挿入 pushes slot 19 into the spare, 削除 brings it back.
    setLayers(20);
    // The record was changed behind the window's back, so the page is shown again to refill the
    // boxes.
    w_->showPage(0);
    QVERIFY(MainWindowHarness::focus(depth(3)));
    button("CmdInDl_0")->click();
    QCOMPARE(rec().layerNames[20], std::string("層20"));
    button("CmdInDl_1")->click();
    QCOMPARE(rec().layerNames[19], std::string("層20"));
    // Bringing the layer back also empties the spare, so a second 削除 could not return it twice.
    QCOMPARE(rec().layerNames[20], std::string());
  }

  // After 挿入 and 削除 the row's depth box is selected: typing replaces its text. A depth
  // that does not read as a number shows what was stored and says so.
  void theDepthBoxIsSelectedAfterInsertAndDelete_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("byAccessKey");
    QTest::newRow("挿入 clicked") << QStringLiteral("CmdInDl_0") << false;
    QTest::newRow("削除 clicked") << QStringLiteral("CmdInDl_1") << false;
    QTest::newRow("挿入 by its access key") << QStringLiteral("CmdInDl_0") << true;
  }
  void theDepthBoxIsSelectedAfterInsertAndDelete() {
    QFETCH(QString, command);
    QFETCH(bool, byAccessKey);
    setLayers(5);
    QVERIFY(open());
    QVERIFY(MainWindowHarness::focus(depth(3)));
    depth(3)->end(false);  // the caret put at the end of the text by a click
    if (byAccessKey) {
      // Here the focus is already in the depth box when the command runs, so the selection cannot
      // come from entering the box anew.
      QTest::keyClick(depth(3), Qt::Key_I, Qt::AltModifier);
    } else {
      button(command.toLatin1().constData())->click();
    }
    QTRY_VERIFY(depth(3)->hasFocus());
    QTRY_COMPARE(depth(3)->selectedText(), depth(3)->text());
    // Without this the comparison above would also pass with an empty box and nothing selected.
    QVERIFY(!depth(3)->text().isEmpty());
    MainWindowHarness::type(depth(3), QStringLiteral("6.00"));
    QCOMPARE(depth(3)->text(), QStringLiteral("6.00"));
    QCOMPARE(rec().layerDepths[3], 6.0f);
  }

  void aDepthThatDoesNotReadSaysSo() {
    setLayers(2);
    QVERIFY(open());
    QVERIFY(MainWindowHarness::focus(depth(1)));
    depth(1)->setText(QStringLiteral("6.806.00"));
    QVERIFY(MainWindowHarness::focus(depth(0)));
    // The leading part, 6.806, is the value kept, and leaving the box shows it with two decimals
    // as 6.81.
    QCOMPARE(depth(1)->text(), QStringLiteral("6.81"));
    auto* note = w_->findChild<QLabel*>(QStringLiteral("LblNote"));
    QVERIFY(note);
    QCOMPARE(note->text(), QStringLiteral("「6.806.00」は数値として読めないため、「6.81」としました。"));
  }

  void altDReachesTheDeleteButtonWithoutChangingTheRowItDeletes() {
    // Alt+D is both 深度（ｍ）(&D) and 削除(&D): the presses go by turns to a depth box and to
    // 削除, whose Enter deletes the current row: still row 4.
    setLayers(5);
    QVERIFY(open());
    QVERIFY(MainWindowHarness::focus(depth(3)));
    bool passedADepthBox = false;
    // Stops once a depth box has been passed and 削除 has the focus. Four presses are the limit, so
    // a focus that never arrives fails the checks below instead of looping for ever.
    for (int press = 0; press < 4 && !(passedADepthBox && button("CmdInDl_1")->hasFocus()); ++press) {
      // The key goes to whichever widget has the focus now, since each press may move it.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
      QApplication::processEvents();
      if (QApplication::focusWidget() != button("CmdInDl_1")) {
        passedADepthBox = true;
        // The caption must lead to the current row's box. Landing in another row would change the
        // row that 削除 takes out.
        QCOMPARE(QApplication::focusWidget(), depth(3));
      }
    }
    QVERIFY(passedADepthBox);
    QVERIFY(button("CmdInDl_1")->hasFocus());
    QCOMPARE(w_->currentRow(), 3);
    QTest::keyClick(button("CmdInDl_1"), Qt::Key_Return);
    QCOMPARE(rec().layerNames[0], std::string("層1"));
    // Slot 3 held 層4; with that row gone, 層5 has moved up into it.
    QCOMPARE(rec().layerNames[3], std::string("層5"));
    // The name caption (Alt+K) goes to the current row's name box likewise.
    QVERIFY(MainWindowHarness::focus(depth(2)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(name(2)->hasFocus());
  }

  void openingATwelveLayerFileShowsLayersElevenAndTwelveOnThePageAfter() {
    const QString clm = writeClm(QStringLiteral("twelve.CLM"), 12);
    rec().modified = false;
    QVERIFY(open());
    // Starts from the second page so that the checks after 開く prove the return to page one.
    w_->showPage(1);
    QCOMPARE(rowLabel(0)->text(), QStringLiteral("(1&1)"));
    prompts_.fileAnswers = {clm};
    button("CmdOpen")->click();
    QCOMPARE(prompts_.shown.last().kind, QStringLiteral("open"));
    QCOMPARE(prompts_.shown.last().filter,
             QStringLiteral("すべてのファイル (*.*) (*.*);;地層区分ファイル (*.CLM) (*.CLM);;柱状Quarloファイル (*.BOR) (*.BOR);;"
                            "岩盤柱状Quarloファイル (*.GAN) (*.GAN);;ボーリング交換用データ (*.XML) (*.XML)"));
    QVERIFY(pageChoice(0)->isChecked());
    QCOMPARE(rowLabel(0)->text(), QStringLiteral("(&1)"));
    QCOMPARE(depth(0)->text(), QStringLiteral("1.50"));
    QTRY_VERIFY(depth(0)->hasFocus());
    QCOMPARE(link()->text(), clm);
    QCOMPARE(qs(rec().stratumFilePath), clm);
    QVERIFY2(rec().modified, "a new link is part of the measurement file");
    QTest::mouseClick(pageChoice(1), Qt::LeftButton);
    QTRY_VERIFY(pageChoice(1)->isChecked());
    QCOMPARE(w_->page(), 1);
    QCOMPARE(rowLabel(0)->text(), QStringLiteral("(1&1)"));
    QCOMPARE(rowLabel(1)->text(), QStringLiteral("(1&2)"));
    QCOMPARE(name(0)->currentText(), QStringLiteral("層11"));
    QCOMPARE(name(1)->currentText(), QStringLiteral("層12"));
    // The twelfth layer was written as 12 × 1.5 = 18.
    QCOMPARE(depth(1)->text(), QStringLiteral("18.00"));
    QCOMPARE(depth(2)->text(), QString());
    QCOMPARE(rowLabel(9)->text(), QStringLiteral("(2&0)"));
    MainWindowHarness::focus(depth(2));
    MainWindowHarness::type(depth(2), QStringLiteral("20"));
    QCOMPARE(rec().layerDepths[12], 20.0f);  // row 2 of page 2 is slot 12
  }

  void openingWhatCannotBeReadSaysSoAndChangesNothing() {
    setLayers(3);
    const QString clm = writeClm(QStringLiteral("held.CLM"), 3);
    MeasurementRecord held;
    readStratumFile(clm.toStdString(), held);
    // The record gets exactly the layers of the linked file, so the editor finds nothing unsaved.
    // Otherwise the question about unsaved layers would come before the file dialog. Only the
    // layers are copied, which leaves the rest of the record as it was.
    for (int s = 0; s < kLayerSlots; ++s) rec().setLayer(s, {held.layerDepths[s], held.layerNames[s]});
    rec().stratumFilePath = clm.toStdString();
    const QString unknown = path(QStringLiteral("u.BOR"));
    // The first line ends in 2005, while the message expected below names 2004.
    writeFileAtomically(unknown.toStdString(), "RZK Lv305 2005\r\n2000 1 a\r\n");
    struct Case {
      QString file;
      QString says;
    };
    // Each file fails in its own way: it is absent, its first line is not accepted, or its DTD
    // version is not accepted.
    const Case cases[] = {{path(QStringLiteral("none.CLM")), QStringLiteral("ファイルを開けませんでした。")},
                          {unknown, QStringLiteral("RZK Lv305 2004")},
                          {fixture("BED0100.XML"), QStringLiteral("DTD_version「1.00」")}};
    QVERIFY(open());
    for (const Case& c : cases) {
      // Cleared in each round so that entry 0 is the file dialog and entry 1 the message.
      prompts_.shown.clear();
      prompts_.fileAnswers = {c.file};
      w_->openStratumFile();
      QCOMPARE(shownKinds(), (QStringList{"open", "inform"}));
      QVERIFY2(prompts_.shown[1].text.contains(c.says), qPrintable(prompts_.shown[1].text));
      QCOMPARE(qs(rec().stratumFilePath), clm);
      QCOMPARE(rec().layerNames[0], std::string("層1"));
      QCOMPARE(link()->text(), clm);
    }
    QVERIFY(!rec().modified);

    // A damaged exchange file: what was read before the damage, and a word about it.
    prompts_.shown.clear();
    prompts_.fileAnswers = {fixture("BEDCUT.XML")};
    w_->openStratumFile();
    QCOMPARE(shownKinds(), (QStringList{"open", "inform"}));
    QVERIFY(prompts_.shown[1].text.startsWith(QStringLiteral("ファイルの一部しか読み込めませんでした。")));
    // Unlike the refused files above, a partly read file does replace the layers on screen.
    QCOMPARE(name(1)->currentText(), QStringLiteral("粘性土"));
    QCOMPARE(depth(2)->text(), QStringLiteral("6.00"));
  }

  void savesAlwaysWriteAClmFileAndNeverTheLinkedBoringLog() {
    const QString bor = path(QStringLiteral("A.BOR"));
    // Kept as raw bytes to prove later that the saves left the boring log byte for byte as it was.
    const std::string borBytes = encodeCp932("RZK Lv305\r\n2000 1.5 粘性土\r\n");
    QVERIFY(writeFileAtomically(bor.toStdString(), borBytes).ok);
    rec().stratumFilePath = bor.toStdString();
    rec().setLayer(0, {1.5f, "粘性土"});
    QVERIFY(open());

    // 上書保存 with a boring log proposes the CLM name; cancelling keeps the link.
    prompts_.fileAnswers = {std::nullopt};
    // A nullopt answer stands for a cancelled dialog, and the save then returns false.
    QVERIFY(!w_->saveStratumFile(true));
    QCOMPARE(prompts_.shown.last().kind, QStringLiteral("save"));
    QCOMPARE(prompts_.shown.last().text, path(QStringLiteral("A.CLM")));
    QCOMPARE(prompts_.shown.last().filter, QStringLiteral("地層区分ファイル (*.CLM) (*.CLM);;すべてのファイル (*.*) (*.*)"));
    QCOMPARE(qs(rec().stratumFilePath), bor);
    QVERIFY(!rec().modified);
    QVERIFY(!fileExists(path(QStringLiteral("A.CLM")).toStdString()));

    // "B.txt" and "B" both write B.CLM; the second replaces the file linked now without a question.
    for (const char* chosen : {"B.txt", "B"}) {
      prompts_.shown.clear();
      prompts_.fileAnswers = {path(QString::fromLatin1(chosen))};
      QVERIFY(w_->saveStratumFile(false));
      // On the second pass B.CLM already exists, but it is the linked file, so no yes/no question
      // follows the dialog.
      QCOMPARE(shownKinds(), QStringList{"save"});
      QCOMPARE(qs(rec().stratumFilePath), path(QStringLiteral("B.CLM")));
      QCOMPARE(link()->text(), path(QStringLiteral("B.CLM")));
      // The extension is settled before the write, so no file may appear under the name as chosen.
      QVERIFY(!fileExists(path(QString::fromLatin1(chosen)).toStdString()));
    }
    QVERIFY2(rec().modified, "the new link");
    // Empty slots are written too, as 0 and an empty name, and 1.5 is written without padding
    // zeros.
    QVERIFY(test::cp932FileText(path(QStringLiteral("B.CLM"))).rfind("1.5,\"粘性土\"\r\n0,\"\"\r\n", 0) == 0);
    std::string borNow;
    QVERIFY(readFileBytes(bor.toStdString(), borNow));
    QCOMPARE(borNow, borBytes);

    // 上書保存 with a linked CLM file writes over it at once.
    rec().layerNames[0] = "砂";
    prompts_.shown.clear();
    QVERIFY(w_->saveStratumFile(true));
    QVERIFY(prompts_.shown.isEmpty());
    QCOMPARE(qs(rec().stratumFilePath), path(QStringLiteral("B.CLM")));
    QVERIFY(test::cp932FileText(path(QStringLiteral("B.CLM"))).rfind("1.5,\"砂\"\r\n", 0) == 0);

    // A name that becomes another existing file is replaced only after a Yes.
    const QString other = writeClm(QStringLiteral("C.CLM"), 2);
    const std::string before = test::cp932FileText(other);
    prompts_.shown.clear();
    prompts_.fileAnswers = {path(QStringLiteral("C.txt"))};
    prompts_.yesNoAnswers = {false};
    QVERIFY(!w_->saveStratumFile(false));
    QCOMPARE(shownKinds(), (QStringList{"save", "yesno"}));
    QVERIFY(prompts_.shown[1].text.contains(QStringLiteral("C.CLM")));
    // No is the default button, so a hasty Enter does not replace the file.
    QVERIFY(prompts_.shown[1].defaultNo);
    QCOMPARE(test::cp932FileText(other), before);
    QCOMPARE(qs(rec().stratumFilePath), path(QStringLiteral("B.CLM")));
    prompts_.fileAnswers = {path(QStringLiteral("C.txt"))};
    prompts_.yesNoAnswers = {true};
    QVERIFY(w_->saveStratumFile(false));
    QCOMPARE(qs(rec().stratumFilePath), other);
    QVERIFY(test::cp932FileText(other).rfind("1.5,\"砂\"\r\n", 0) == 0);

    // A name the file cannot hold is named before the write; No writes nothing, Yes writes "?".
    rec().layerNames[1] = "𠮷岩";
    rec().layerDepths[1] = 4.0f;
    prompts_.shown.clear();
    prompts_.yesNoAnswers = {false};
    QVERIFY(!w_->saveStratumFile(true));
    QCOMPARE(shownKinds(), QStringList{"yesno"});
    // 𠮷 has no cp932 code. The message counts rows from 1, so slot 1 is named as row 2.
    QVERIFY(prompts_.shown[0].text.contains(QStringLiteral("地層名 2 行目（𠮷岩）")));
    QVERIFY(test::cp932FileText(other).find("?岩") == std::string::npos);
    prompts_.yesNoAnswers = {true};
    QVERIFY(w_->saveStratumFile(true));
    // Only the character without a code becomes "?"; the 岩 after it is kept.
    QVERIFY(test::cp932FileText(other).find("4,\"?岩\"\r\n") != std::string::npos);
    // Puts back a name that cp932 can hold, so that the next save reaches the write without the
    // question about the name.
    rec().layerNames[1] = "岩";

    // A write that fails says where and why, and the link stays.
    prompts_.shown.clear();
    // The folder "missing" does not exist, so the write has to fail.
    prompts_.fileAnswers = {path(QStringLiteral("missing/D.CLM"))};
    QVERIFY(!w_->saveStratumFile(false));
    QCOMPARE(shownKinds(), (QStringList{"save", "inform"}));
    QVERIFY(prompts_.shown[1].text.startsWith(QStringLiteral("地層区分ファイルを書き込めませんでした。")));
    QVERIFY(prompts_.shown[1].text.contains(QStringLiteral("missing")));
    QCOMPARE(prompts_.shown[1].text.split(QLatin1Char('\n')).size(), 4);  // path and reason
    QCOMPARE(qs(rec().stratumFilePath), other);
  }

  // 上書保存 of a file linked by a path relative to the survey keeps the link as stored: the
  // survey is not changed by writing its strata.
  void overwritingKeepsARelativeLink() {
    const QString survey = path(QStringLiteral("sample.KVX"));
    // The survey lies in the temporary folder, so the relative link "sample.CLM" leads to the file
    // written there.
    state_->currentPath = survey.toStdString();
    writeClm(QStringLiteral("sample.CLM"), 2);
    rec().stratumFilePath = "sample.CLM";
    setLayers(2);
    // Reset after the setup, so that a mark found later can only come from the editor.
    rec().modified = false;
    QVERIFY(open());
    QCOMPARE(link()->text(), QStringLiteral("sample.CLM"));
    rec().layerNames[1] = "砂礫";
    QVERIFY(w_->saveStratumFile(true));
    QVERIFY(prompts_.shown.isEmpty());
    QCOMPARE(rec().stratumFilePath, std::string("sample.CLM"));
    QVERIFY(!rec().modified);
    QVERIFY(test::cp932FileText(path(QStringLiteral("sample.CLM"))).find("\"砂礫\"") != std::string::npos);
  }

  void anExchangeFileIsReadAndSavedToAClmBesideIt() {
    // A folder apart from the program folder, so the proposed name shows that the CLM file goes
    // beside the exchange file.
    QTemporaryDir delivery;
    const QString bed = delivery.filePath(QStringLiteral("BED0001.XML"));
    QVERIFY(QFile::copy(fixture("BED0400.XML"), bed));
    QVERIFY(open());
    prompts_.fileAnswers = {bed};
    w_->openStratumFile();
    QCOMPARE(shownKinds(), QStringList{"open"});
    QCOMPARE(name(1)->currentText(), QStringLiteral("①砂礫（髙位段丘堆積物）"));
    QCOMPARE(rec().layerNames[19], std::string("第20層"));
    prompts_.fileAnswers = {std::nullopt};
    QVERIFY(!w_->saveStratumFile(true));
    QCOMPARE(prompts_.shown.last().text, delivery.filePath(QStringLiteral("BED0001.CLM")));
    prompts_.shown.clear();
    button("CmdCancel")->click();
    QTRY_VERIFY(!w_->isVisible());
    // The cancelled save changed neither the link nor the layers, so closing has nothing to ask
    // about.
    QVERIFY2(prompts_.shown.isEmpty(), "the layers are those of the linked file");
  }

  void layerEditsThatNoFileHoldsAreAskedAbout() {
    QVERIFY(open());
    QVERIFY(MainWindowHarness::focus(depth(0)));
    MainWindowHarness::type(depth(0), QStringLiteral("3"));
    // キャンセル stays.
    prompts_.yesNoCancelAnswers = {PromptAnswer::Cancel};
    button("CmdCancel")->click();
    QCOMPARE(prompts_.shown.last().kind, QStringLiteral("yesnocancel"));
    QCOMPARE(prompts_.shown.last().text, kUnsaved);
    QCOMPARE(prompts_.shown.last().caption, QStringLiteral("地層区分"));
    QVERIFY(w_->isVisible());
    // 開く and クリア ask too; キャンセル stays with nothing shown after it.
    prompts_.shown.clear();
    // Two answers in the order they are used: the first for 開く and the second for クリア.
    prompts_.yesNoCancelAnswers = {PromptAnswer::Cancel, PromptAnswer::Cancel};
    button("CmdOpen")->click();
    button("CmdClear")->click();
    QCOMPARE(shownKinds(), (QStringList{"yesnocancel", "yesnocancel"}));
    QCOMPARE(rec().layerDepths[0], 3.0f);
    // はい runs 保存; a cancelled save dialog keeps the window open.
    prompts_.shown.clear();
    prompts_.yesNoCancelAnswers = {PromptAnswer::Yes};
    prompts_.fileAnswers = {std::nullopt};
    // reject() asks the same question as the キャンセル button before it closes.
    w_->reject();
    QCOMPARE(shownKinds(), (QStringList{"yesnocancel", "save"}));
    QVERIFY(w_->isVisible());
    prompts_.yesNoCancelAnswers = {PromptAnswer::Yes};
    prompts_.fileAnswers = {path(QStringLiteral("new"))};
    w_->reject();
    QTRY_VERIFY(!w_->isVisible());
    QCOMPARE(qs(rec().stratumFilePath), path(QStringLiteral("new.CLM")));
    // Only the link makes the survey modified here; the layer edits alone do not.
    QVERIFY(rec().modified);

    // いいえ closes and keeps the table in memory; クリア after いいえ empties it and the link.
    rec().modified = false;
    // A second window on the same state: it starts with the layers the first one left in the
    // record.
    QVERIFY(open());
    QVERIFY(MainWindowHarness::focus(name(1)));
    MainWindowHarness::type(name(1), QStringLiteral("礫"));
    MainWindowHarness::focus(depth(1));
    MainWindowHarness::type(depth(1), QStringLiteral("5"));
    prompts_.shown.clear();
    prompts_.yesNoCancelAnswers = {PromptAnswer::No};
    button("CmdClear")->click();
    QCOMPARE(shownKinds(), QStringList{"yesnocancel"});
    // クリア empties the whole table, including the 3 m layer that was saved from the first window.
    QCOMPARE(rec().layerDepths[0], 0.0f);
    QCOMPARE(rec().stratumFilePath, std::string());
    QCOMPARE(depth(1)->text(), QString());
    QCOMPARE(link()->text(), QString());
    QTRY_VERIFY(depth(0)->hasFocus());
    // Losing the link changes the measurement file, just as gaining one does.
    QVERIFY(rec().modified);
    MainWindowHarness::type(depth(0), QStringLiteral("7"));
    prompts_.yesNoCancelAnswers = {PromptAnswer::No};
    QTest::keyClick(w_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!w_->isVisible());
    // Closing with いいえ writes no file, but the depth typed last stays in the record.
    QCOMPARE(rec().layerDepths[0], 7.0f);
  }

  void aNameListThatCannotBeWrittenIsReported() {
    // With no such folder the list file can be neither created on opening nor written on closing.
    state_->appFolder = path(QStringLiteral("missing")).toStdString();
    QVERIFY(open());
    QCOMPARE(shownKinds(), QStringList{"inform"});
    QVERIFY(prompts_.shown[0].text.startsWith(QStringLiteral("地層名の一覧ファイルを作れませんでした。")));
    QCOMPARE(name(0)->count(), 10);  // the default names all the same
    prompts_.shown.clear();
    w_->reject();
    // No layer was edited, so the failed list is the only thing reported, and it does not keep the
    // window open.
    QCOMPARE(shownKinds(), QStringList{"inform"});
    QVERIFY(prompts_.shown[0].text.startsWith(QStringLiteral("地層名の一覧ファイルを書き込めませんでした。")));
    QVERIFY(prompts_.shown[0].text.contains(QStringLiteral("KVLITEM.TXT")));
    QVERIFY(!w_->isVisible());
  }

  void theMainWindowOpensTheEditorAndTheChartDrawsItsLayers() {
    MainWindowHarness h;
    QVERIFY(h.start());
    bool seen = false;
    // Queued before the trigger below, because the editor runs as a modal window and the trigger
    // returns only when it is closed. The timer fires inside that window's event loop.
    QTimer::singleShot(0, [&] {
      auto* editor = qobject_cast<FrmClm*>(QApplication::activeModalWidget());
      // Without an editor nothing is touched, and the check of seen after the trigger reports it.
      if (!editor) return;
      seen = true;
      auto* d = editor->findChild<QLineEdit*>(QStringLiteral("SouDep_0"));
      auto* n = editor->findChild<QComboBox*>(QStringLiteral("Kubun_0"));
      d->setText(QStringLiteral("4.5"));
      n->setEditText(QStringLiteral("砂礫層"));
      h.prompts.yesNoCancelAnswers = {PromptAnswer::No};
      // The editor has to be closed here, or the trigger below would not return.
      editor->reject();
    });
    h.f().toolButtons[8]->trigger();
    QVERIFY(seen);
    QCOMPARE(h.record().layerDepths[0], 4.5f);
    QVERIFY(!h.record().modified);
    h.record().format.depthRange = {1.0f, 0.0f, 10.0f};  // a part range that holds the layer
    RecordingSurface surface;
    drawAnalysisChart(surface, h.record(), h.state.settings, printerPageSetup(h.state.settings, 297.0f));
    // Accepts the name drawn in one piece or its first character drawn by itself, so the check
    // does not depend on how the chart splits the text.
    const bool drawn = std::any_of(surface.ops().begin(), surface.ops().end(),
                                   [](const SurfaceOp& op) { return op.text == "砂" || op.text == "砂礫層"; });
    QVERIFY(drawn);
  }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFrmClm)
#include "tst_FrmClm.moc"
