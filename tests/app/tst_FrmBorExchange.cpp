// The exchange dialog: its defaults, memory, clearing, formats, focus orders and the export.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <set>

#include <signal.h>
#include <sys/resource.h>

#include "app/exchange/ExchangeNavigation.h"
#include "app/exchange/FrmBorExchange.h"
#include "core/AppState.h"
#include "core/exchange/ManagementFile.h"
#include "core/record/FixedTables.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"
#include "support/ScriptedPrompts.h"

using namespace kelvora;

// Drives the exchange dialog through its own widgets, found by object name, and checks what it
// shows, what it asks and what it leaves on disk. The path through a test is the same throughout:
// init() builds a fresh folder, state and record, open() brings up the dialog, fields are filled,
// a button is clicked, and the prompts, the record and the decoded files are compared. Answers to
// prompts have to be queued before the click, because the dialog asks while click() is still
// running. The dialog works on the shared state_ and prompts_, so it must be gone before they are
// set up again.
Q_DECLARE_METATYPE(kelvora::ExchangeControl)
Q_DECLARE_METATYPE(kelvora::ExchangeKey)

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Decodes the bytes from CP932, so expected Japanese text can be written as ordinary literals; the
// line ends stay CR LF. An unreadable file gives an empty string, the same as an empty file, so
// tests that depend on a file being absent check QFile::exists instead.
std::string fileText(const QString& path) {
  std::string bytes;
  if (!readFileBytes(path.toStdString(), bytes)) return {};
  return decodeCp932(bytes);
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each row of
// its _data table, so no row sees the fields, files or answers of the row before it.
class TestFrmBorExchange : public QObject {
  Q_OBJECT

 private:
  // Replacing the pointer in init() destroys the previous QTemporaryDir, which removes that folder
  // with the files the last test wrote.
  std::unique_ptr<QTemporaryDir> dir_;
  // Handed to the dialog by reference: several tests change the record after open() and expect the
  // next export to use the new values.
  std::unique_ptr<AppState> state_;
  // Holds both sides of the conversation: the queued yesNoAnswers and fileAnswers, and the log
  // "shown" with kind, caption and text. Tests that click more than once clear the log in between
  // when they want to count from zero.
  test::ScriptedPrompts prompts_;

  // Where the remembered values land once init() has pointed appFolder at the temporary folder. A
  // test that changes appFolder itself cannot use this path.
  QString memoryPath() const { return dir_->filePath("KVXEXCH.INI"); }

  // Opens the dialog and waits until it has the focus.
  FrmBorExchange* open() {
    // Returns the dialog already open if there is one, so a test that wants a reopened dialog must
    // first see the old one destroyed with closeBy().
    FrmBorExchange* d = openExchangeDialog(*state_, prompts_, nullptr);
    // A window that does not become active in time gives null; callers check it with QVERIFY
    // before touching a field, since the focus tests would mean nothing in an inactive window.
    if (!QTest::qWaitForWindowActive(d)) return nullptr;
    return d;
  }
  // Indexes 0 to 15 of the first page. The number is not the position: 15, 地点名, comes first on the
  // page and is followed by 0.
  static QLineEdit* title(FrmBorExchange* d, int i) { return d->findChild<QLineEdit*>(QStringLiteral("TxbHyodai_%1").arg(i)); }
  // Indexes 0 to 11 of the second page: 0 and 1 are the water levels, 2 and 3 the strainer's ends,
  // 11 the conversion factor. The name matches the namespace test, but test::ScriptedPrompts still
  // resolves, because lookup before "::" ignores functions.
  static QLineEdit* test(FrmBorExchange* d, int i) { return d->findChild<QLineEdit*>(QStringLiteral("TxbShiken_%1").arg(i)); }
  // 0 is how the position was obtained, 1 its reading precision, 2 the geodetic system.
  static QComboBox* code(FrmBorExchange* d, int i) { return d->findChild<QComboBox*>(QStringLiteral("CmbCode_%1").arg(i)); }
  static QPushButton* button(FrmBorExchange* d, const char* name) { return d->findChild<QPushButton*>(QString::fromLatin1(name)); }
  // Clicks a button that ends the dialog and waits for the object to be destroyed, not merely
  // hidden: the QPointer turns null at that moment. The caller's pointer dangles afterwards and
  // has to be replaced by a new open().
  static void closeBy(FrmBorExchange* d, const char* name) {
    QPointer<FrmBorExchange> p(d);
    button(d, name)->click();
    QTRY_VERIFY(p.isNull());
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    state_ = std::make_unique<AppState>();
    startUp(*state_, "");
    // The memory file is read from and written to the application folder. With the temporary
    // folder in its place the first opening finds no memory, and the tests cannot disturb a real
    // one.
    state_->appFolder = dir_->path().toStdString();
    MeasurementRecord& r = state_->record;
    r.boringNo = "B-7";
    r.boringDepth = 30.0f;
    r.collarElevation = 12.3f;
    // Clears all the slots first, so that just the two levels set next can show up: slot 0 as the
    // level before the test, slot 2 as the one after it. The dialog shows a depth below ground as
    // negative, 2.0 as "-2.00" and 2.5 as "-2.50".
    r.waterLevels.fill(noWaterLevel);
    r.waterLevels[0] = 2.0f;
    r.waterLevels[2] = 2.5f;
    r.depths[0] = 1.0f;
    // One measured row. The first value is the reading before the salt goes in; with the default
    // factor of 10 the export turns its 5.0 into 50.00.
    r.resistivity[0] = {5.0f, 1.0f, 2.0f, 3.0f};
    // Counted after the depths and readings are in place, since the count is taken from them.
    r.recountRows();
    // Reset last, after the record has been filled, so that a later check of the flag speaks of
    // the dialog's doing alone.
    r.modified = false;
    // Drops answers a previous test queued but did not use, as well as its log.
    prompts_ = test::ScriptedPrompts{};
  }

  void cleanup() {
    // Deletes a dialog left open, also when a failed check ended the test early. Without this the
    // next open() would get that old dialog back, still tied to a state that init() has replaced.
    // The dialogs are opened without a parent and so are found among the top-level widgets;
    // topLevelWidgets() returns its own list, so deleting does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<FrmBorExchange*>(w)) delete d;
  }

  // With no memory file yet, the fields come from the record (site name, elevation, water levels,
  // strainer, factor) and from fixed defaults for the rest.
  void firstOpeningShowsTheDefaults() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("データ交換用XMLファイル作成"));
    auto* tabs = d->findChild<QTabWidget*>(QStringLiteral("TabExchange"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QStringLiteral("表題情報(&H)"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("試験情報(&P)"));
    QCOMPARE(title(d, 0)->text(), qs(std::string(kCreditText)));
    QCOMPARE(title(d, 15)->text(), QStringLiteral("B-7"));
    QCOMPARE(title(d, 10)->text(), QStringLiteral("12.30"));
    QCOMPARE(title(d, 1)->text(), QString());
    QCOMPARE(code(d, 0)->currentText(), QStringLiteral("02 地形図読み取り"));
    QCOMPARE(code(d, 1)->currentText(), QStringLiteral("1 1/10秒まで"));
    QCOMPARE(code(d, 2)->currentText(), QStringLiteral("0 旧測地系"));
    QCOMPARE(code(d, 0)->count(), 4);
    QCOMPARE(code(d, 1)->count(), 5);
    // In the order of TxbShiken_0 to 11. The strainer runs from 0.00 to the boring depth of 30.0,
    // and the factor appears as "10", without the decimals the measured lengths get.
    const QStringList shown = {"-2.00", "-2.50", "0.00", "30.00", "0.040", "0.0", "0.0", "0.0", "0:00", "0:00", "", "10"};
    for (int i = 0; i < shown.size(); ++i) QCOMPARE(test(d, i)->text(), shown[i]);
    QCOMPARE(d->findChild<QLabel*>(QStringLiteral("LblConversion"))->text(), QStringLiteral("( kΩ･cm → Ω･m )"));
    // Opening alone must not create the memory; CmdOK is what writes it.
    QVERIFY(!QFile::exists(memoryPath()));
  }

  // Each field's label, access key included, as the user has always read it.
  void fieldLabels_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    // Where several boxes share one label, the label belongs to the first: 緯度 is listed for
    // TxbHyodai_3 alone, though 4 and 5 hold its minutes and seconds, and ストレーナ区間 for TxbShiken_2
    // though 3 holds the lower end.
    const char* const rows[][2] = {
        {"TxbHyodai_15", "地点名 (&T)"},
        {"TxbHyodai_0", "調査業者名 (&G)"},
        {"TxbHyodai_1", "発注機関名 (&O)"},
        {"TxbHyodai_2", "フォルダ名 (&F)"},
        {"TxbHyodai_3", "緯度 (&I)"},
        {"TxbHyodai_6", "経度 (&K)"},
        {"CmbCode_0", "緯度経度の取得方法コード (&B)"},
        {"TxbHyodai_9", "緯度経度の取得方法の説明 (&N)"},
        {"CmbCode_1", "緯度経度の読み取り精度 (&M)"},
        {"CmbCode_2", "測地系 (&S)"},
        {"TxbHyodai_10", "標高 (&D)"},
        {"TxbHyodai_11", "ローカル座標 (&L)"},
        {"TxbHyodai_14", "試験方法スケッチファイル (&A)"},
        {"TxbShiken_0", "試験前水位 (&B)"},
        {"TxbShiken_1", "試験後水位 (&A)"},
        {"TxbShiken_2", "ストレーナ区間 (&K)"},
        {"TxbShiken_4", "塩ビ管内径 (&V)"},
        {"TxbShiken_5", "水温 (&T)"},
        {"TxbShiken_6", "食塩濃度 (&D)"},
        {"TxbShiken_7", "食塩投入量 (&A)"},
        {"TxbShiken_8", "開始時刻 (&S)"},
        {"TxbShiken_9", "終了時刻 (&F)"},
        {"TxbShiken_10", "天候 (&W)"},
        {"TxbShiken_11", "比抵抗値換算係数 (&R)"},
    };
    // The object name doubles as the row's name, so a failure tells at once which field lost its
    // label.
    for (const auto& r : rows) QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
  }
  void fieldLabels() {
    QFETCH(QString, field);
    QFETCH(QString, label);
    FrmBorExchange* d = open();
    QVERIFY(d);
    QWidget* w = d->findChild<QWidget*>(field);
    QVERIFY(w);
    // Collects the labels whose buddy is this field and compares the whole list, so a missing
    // label fails and so does a second one attached to the same field.
    QStringList found;
    for (QLabel* l : d->findChildren<QLabel*>())
      if (l->buddy() == w) found << l->text();
    QCOMPARE(found, QStringList{label});
  }

  void openingAgainBringsTheSameDialogForward() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    title(d, 1)->setText(QStringLiteral("typed"));
    QCOMPARE(openExchangeDialog(*state_, prompts_, nullptr), d);
    QCOMPARE(title(d, 1)->text(), QStringLiteral("typed"));  // not refilled
  }

  // Fills the fields with texts that carry their own index, so a value restored into the wrong
  // field is noticed. It then shows which fields come back from the memory and which are taken
  // afresh from the record.
  void finishRemembersAndReopeningRestores() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    for (int i = 0; i <= 14; ++i) title(d, i)->setText(QStringLiteral("題%1").arg(i));
    // Carries a comma and a period, which must come back as part of the text and not split the
    // line.
    title(d, 9)->setText(QStringLiteral("1,000分の1地形図を0.1mm単位で読み取り"));
    // Typed but not expected back: on reopening the site name is the record's.
    title(d, 15)->setText(QStringLiteral("変えた地点名"));
    code(d, 0)->setCurrentIndex(3);
    code(d, 1)->setCurrentIndex(4);
    code(d, 2)->setCurrentIndex(1);
    // Stops at 10, because field 11 is the conversion factor and CmdOK refuses a text there that
    // is not a number.
    for (int i = 0; i <= 10; ++i) test(d, i)->setText(QStringLiteral("試%1").arg(i));
    closeBy(d, "CmdOK");

    const std::string memory = fileText(memoryPath());
    // One line for each restored value: titles 0 to 14 make 15, the code lists 3, and test fields
    // 4 to 10 make 7, together 25.
    QCOMPARE(std::count(memory.begin(), memory.end(), '\n'), 25);
    QVERIFY(memory.find("1,000分の1地形図を0.1mm単位で読み取り\r\n") != std::string::npos);

    // The record changes in between: site name, water levels and strainer come from it again.
    state_->record.boringNo = "B-8";
    state_->record.waterLevels[0] = 3.0f;
    state_->record.boringDepth = 20.0f;
    d = open();
    QVERIFY(d);
    for (int i = 0; i <= 14; ++i)
      if (i != 9) QCOMPARE(title(d, i)->text(), QStringLiteral("題%1").arg(i));
    QCOMPARE(title(d, 9)->text(), QStringLiteral("1,000分の1地形図を0.1mm単位で読み取り"));
    QCOMPARE(title(d, 15)->text(), QStringLiteral("B-8"));
    QCOMPARE(code(d, 0)->currentText(), QStringLiteral("09 その他の方法・不明"));
    QCOMPARE(code(d, 1)->currentText(), QStringLiteral("4 1/10,000秒まで"));
    QCOMPARE(code(d, 2)->currentText(), QStringLiteral("1 新測地系"));
    // Fields 0 to 3 held 試0 to 試3 when the dialog was closed; they now follow the record: level
    // 3.0 gives "-3.00", the untouched 2.5 still "-2.50", and the strainer ends at the new depth
    // of 20.0.
    QCOMPARE(test(d, 0)->text(), QStringLiteral("-3.00"));
    QCOMPARE(test(d, 1)->text(), QStringLiteral("-2.50"));
    QCOMPARE(test(d, 2)->text(), QStringLiteral("0.00"));
    QCOMPARE(test(d, 3)->text(), QStringLiteral("20.00"));
    for (int i = 4; i <= 10; ++i) QCOMPARE(test(d, i)->text(), QStringLiteral("試%1").arg(i));
  }

  // The memory keeps 標高, 緯度 and 経度 of the survey it was last written for. Opened for
  // another survey, the carried-over 標高 is marked, and writing the XML names it and the
  // position in its question first; the memory file keeps its 25 lines.
  void valuesRememberedForAnotherSurveyAreNamed() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    QCOMPARE(title(d, 10)->text(), QStringLiteral("12.30"));
    // Filling in the degrees alone is enough for the position to count as entered and to be named
    // later.
    title(d, 3)->setText(QStringLiteral("35"));  // 緯度 度
    closeBy(d, "CmdOK");
    const std::string memory = fileText(memoryPath());
    QCOMPARE(std::count(memory.begin(), memory.end(), '\n'), 25);
    // Which survey the values belong to is kept in this second file beside the memory, whose line
    // count therefore stays as it was.
    QVERIFY(QFile::exists(dir_->filePath("KVXEXCH.SVY")));

    // The same survey again: nothing to say, nothing marked.
    d = open();
    QVERIFY(d);
    QVERIFY(title(d, 10)->styleSheet().isEmpty());
    const QString same = dir_->filePath("same.XML");
    prompts_.fileAnswers.push_back(same);
    button(d, "CmdBEDfile")->click();
    // A single prompt, the save dialog: for the same survey no question comes before it.
    QCOMPARE(prompts_.shown.size(), 1);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("save"));
    closeBy(d, "CmdCancel");

    // Another survey.
    state_->record.boringNo = "B-8";
    state_->record.collarElevation = 125.4f;
    d = open();
    QVERIFY(d);
    QLineEdit* elevation = title(d, 10);
    QCOMPARE(elevation->text(), QStringLiteral("12.30"));  // the remembered value still overrides
    QVERIFY(!elevation->styleSheet().isEmpty());
    // The tooltip gives the record's own elevation, 125.4 shown as 125.40, next to the remembered
    // 12.30 in the box.
    QVERIFY(elevation->toolTip().contains(QStringLiteral("125.40")));
    prompts_.shown.clear();
    // Answering No ends the export before the save dialog, which is why one prompt is logged and
    // no file answer is needed yet.
    prompts_.yesNoAnswers = {false};
    const QString path = dir_->filePath("other.XML");
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("yesno"));
    QString text = prompts_.shown[0].text;
    QVERIFY2(text.contains(QStringLiteral("標高「12.30」は前回記憶した値で、このデータの孔口標高 125.40 m と異なります。")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("緯度・経度は、前回「B-7」のときに入力された値です。")));
    QVERIFY(!QFile::exists(path));
    // 標高 typed as this survey's: no longer marked, and only the position is named.
    elevation->setText(QStringLiteral("125.40"));
    // The mark goes as soon as the text equals the record's elevation, without the field being
    // left.
    QVERIFY(elevation->styleSheet().isEmpty());
    prompts_.shown.clear();
    prompts_.yesNoAnswers = {true};
    prompts_.fileAnswers.push_back(path);
    button(d, "CmdBEDfile")->click();
    text = prompts_.shown[0].text;
    QVERIFY(!text.contains(QStringLiteral("標高「")));
    QVERIFY(text.contains(QStringLiteral("緯度・経度は")));
    QVERIFY(fileText(path).find("<標高>125.40</標高>") != std::string::npos);
  }

  // Compares the file before and after CmdCancel, then reopens: the earlier value coming back
  // shows that the dropped one stayed neither on disk nor in the state.
  void cancelDropsTheValues() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    title(d, 1)->setText(QStringLiteral("remembered"));
    closeBy(d, "CmdOK");
    d = open();
    QVERIFY(d);
    title(d, 1)->setText(QStringLiteral("dropped"));
    const std::string before = fileText(memoryPath());
    closeBy(d, "CmdCancel");
    QCOMPARE(fileText(memoryPath()), before);
    d = open();
    QVERIFY(d);
    QCOMPARE(title(d, 1)->text(), QStringLiteral("remembered"));
  }

  void clearDiscardsTypedAndRememberedValues() {
    // Writes a memory by hand, 25 identical lines, so a remembered value is recognisable wherever
    // it surfaces.
    QVERIFY(writeLineFile(memoryPath().toStdString(), std::vector<std::string>(25, "記憶")).write.ok);
    FrmBorExchange* d = open();
    QVERIFY(d);
    QCOMPARE(title(d, 1)->text(), QStringLiteral("記憶"));
    title(d, 2)->setText(QStringLiteral("typed"));
    button(d, "CmdClear")->click();
    QCOMPARE(title(d, 0)->text(), qs(std::string(kCreditText)));
    QCOMPARE(title(d, 1)->text(), QString());
    QCOMPARE(title(d, 2)->text(), QString());
    QCOMPARE(code(d, 0)->currentText(), QStringLiteral("02 地形図読み取り"));
    QCOMPARE(test(d, 4)->text(), QStringLiteral("0.040"));
    // Eight bytes are the first line: the two characters take three bytes each in UTF-8, plus CR
    // LF.
    QCOMPARE(fileText(memoryPath()).substr(0, 8), std::string("記憶\r\n"));  // untouched by クリア
    closeBy(d, "CmdOK");
    const std::string memory = fileText(memoryPath());
    QVERIFY(memory.rfind(std::string(kCreditText) + "\r\n\r\n\r\n", 0) == 0);
    QVERIFY(memory.find("記憶") == std::string::npos);
  }

  void formatsOnLeaving_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Each field has its own format: whole degrees, four decimals for seconds, two for elevations,
    // three for coordinates and the pipe's diameter, one for the temperature, where 15.26 rounds
    // to 15.3. Water levels also get a sign, so 3.5 becomes "+3.50". Text that is not a number,
    // and fields without a format, stay as typed.
    QTest::newRow("緯度 度") << "TxbHyodai_3" << "12.3456" << "12";
    QTest::newRow("not a number") << "TxbHyodai_3" << "abc" << "abc";
    QTest::newRow("緯度 秒") << "TxbHyodai_5" << "22.5" << "22.5000";
    QTest::newRow("標高") << "TxbHyodai_10" << "7" << "7.00";
    QTest::newRow("ローカル座標 Ｘ") << "TxbHyodai_11" << "-100.25" << "-100.250";
    QTest::newRow("no format: 説明") << "TxbHyodai_9" << "12.3456" << "12.3456";
    QTest::newRow("no format: 地点名") << "TxbHyodai_15" << "1.5" << "1.5";
    QTest::newRow("試験前水位") << "TxbShiken_0" << "3.5" << "+3.50";
    QTest::newRow("試験後水位") << "TxbShiken_1" << "-2" << "-2.00";
    QTest::newRow("塩ビ管内径") << "TxbShiken_4" << ".05" << "0.050";
    QTest::newRow("水温") << "TxbShiken_5" << "15.26" << "15.3";
    QTest::newRow("開始時刻") << "TxbShiken_8" << "9.5" << "9.5";
    QTest::newRow("換算係数") << "TxbShiken_11" << "10.00" << "10.00";
  }
  void formatsOnLeaving() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    FrmBorExchange* d = open();
    QVERIFY(d);
    auto* edit = d->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // The field has to be on the page in front, since a widget on a hidden tab cannot take the
    // focus.
    d->findChild<QTabWidget*>(QStringLiteral("TabExchange"))->setCurrentIndex(field.startsWith("TxbShiken") ? 1 : 0);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Waits for the selection before typing: the keys then replace the old text. Sent too early
    // they would be mixed into it, for example into the "-2.00" of the water level.
    QTRY_COMPARE(edit->selectedText(), edit->text());  // entering selects the whole text
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    // Enter moves the focus on, and leaving the field is what applies the format; until then the
    // text is exactly what was typed.
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), shown);
    QVERIFY(prompts_.shown.isEmpty());
  }

  void focusOrder_data() {
    // Usable as a column type because of the metatype declarations at the top.
    QTest::addColumn<ExchangeControl>("from");
    QTest::addColumn<ExchangeKey>("key");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<ExchangeControl>("to");
    using K = ExchangeControl::Kind;
    // Fills the target column of the rows that do not move; focusOrder() does not compare it
    // there.
    const ExchangeControl none{};
    auto row = [&](const char* name, ExchangeControl from, ExchangeKey key, bool moves, ExchangeControl to) {
      QTest::newRow(name) << from << key << moves << to;
    };
    // Enter and Down mostly agree, with three differences to keep: Down and Up in a code list
    // report no move, so the list can use them; Enter on the last title field stays while Down
    // wraps to the first; on the test page Enter wraps as well.
    row("Enter 地点名 → 調査業者名", {K::Title, 15}, ExchangeKey::Enter, true, {K::Title, 0});
    row("Down 地点名 → 調査業者名", {K::Title, 15}, ExchangeKey::Down, true, {K::Title, 0});
    row("Up 調査業者名 → 地点名", {K::Title, 0}, ExchangeKey::Up, true, {K::Title, 15});
    row("Up 地点名 → スケッチ", {K::Title, 15}, ExchangeKey::Up, true, {K::Title, 14});
    row("Enter 緯度 度 → 分", {K::Title, 3}, ExchangeKey::Enter, true, {K::Title, 4});
    row("Enter 経度 秒 → 取得方法", {K::Title, 8}, ExchangeKey::Enter, true, {K::Code, 0});
    row("Down 経度 秒 → 取得方法", {K::Title, 8}, ExchangeKey::Down, true, {K::Code, 0});
    row("Enter 取得方法 → 説明", {K::Code, 0}, ExchangeKey::Enter, true, {K::Title, 9});
    row("Down in a code list changes its item", {K::Code, 0}, ExchangeKey::Down, false, none);
    row("Up in a code list changes its item", {K::Code, 2}, ExchangeKey::Up, false, none);
    row("Enter 説明 → 精度", {K::Title, 9}, ExchangeKey::Enter, true, {K::Code, 1});
    row("Up 説明 → 取得方法", {K::Title, 9}, ExchangeKey::Up, true, {K::Code, 0});
    row("Enter 精度 → 測地系", {K::Code, 1}, ExchangeKey::Enter, true, {K::Code, 2});
    row("Enter 測地系 → 標高", {K::Code, 2}, ExchangeKey::Enter, true, {K::Title, 10});
    row("Up 標高 → 測地系", {K::Title, 10}, ExchangeKey::Up, true, {K::Code, 2});
    row("Enter ＤＬ → スケッチ", {K::Title, 13}, ExchangeKey::Enter, true, {K::Title, 14});
    row("Enter スケッチ stays", {K::Title, 14}, ExchangeKey::Enter, false, none);
    row("Down スケッチ → 地点名", {K::Title, 14}, ExchangeKey::Down, true, {K::Title, 15});
    row("Enter 試験前水位 → 試験後水位", {K::Test, 0}, ExchangeKey::Enter, true, {K::Test, 1});
    row("Up 試験前水位 → 換算係数", {K::Test, 0}, ExchangeKey::Up, true, {K::Test, 11});
    row("Enter 天候 → 換算係数", {K::Test, 10}, ExchangeKey::Enter, true, {K::Test, 11});
    row("Enter 換算係数 → 試験前水位", {K::Test, 11}, ExchangeKey::Enter, true, {K::Test, 0});
    row("Down 換算係数 → 試験前水位", {K::Test, 11}, ExchangeKey::Down, true, {K::Test, 0});
    row("Up 水温 → 塩ビ管内径", {K::Test, 5}, ExchangeKey::Up, true, {K::Test, 4});
  }
  void focusOrder() {
    QFETCH(ExchangeControl, from);
    QFETCH(ExchangeKey, key);
    QFETCH(bool, moves);
    QFETCH(ExchangeControl, to);
    // Starts with index -1, which no row expects, so a step that reports a move without setting
    // its target is caught.
    ExchangeControl got{ExchangeControl::Kind::Title, -1};
    QCOMPARE(exchangeFocusStep(from, key, got), moves);
    if (moves) QVERIFY(got == to);
  }

  // Every field of the first page in turn with Enter, then Down wraps around; the code lists
  // keep their items under Enter.
  void keysMoveTheFocusInTheWindow() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    title(d, 15)->setFocus();
    QTRY_VERIFY(title(d, 15)->hasFocus());
    // Starts at 1 because entry 0 of the order, 地点名, already has the focus.
    for (std::size_t k = 1; k < kTitlePageOrder.size(); ++k) {
      // Sent to whatever has the focus now, not to the expected field, so the walk depends on the
      // dialog's own moves; the comparison below stops it at the first wrong one.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      const ExchangeControl c = kTitlePageOrder[k];
      const QString name = QString::fromLatin1(c.kind == ExchangeControl::Kind::Code ? "CmbCode_%1" : "TxbHyodai_%1").arg(c.index);
      QTRY_COMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // Enter on the last field must leave the focus where it is, so there is no change to wait for.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("TxbHyodai_14"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("TxbHyodai_15"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("TxbHyodai_14"));
    // The item is still the default after Enter has passed through the list.
    QCOMPARE(code(d, 0)->currentText(), QStringLiteral("02 地形図読み取り"));

    d->findChild<QTabWidget*>(QStringLiteral("TabExchange"))->setCurrentIndex(1);
    test(d, 11)->setFocus();
    QTRY_VERIFY(test(d, 11)->hasFocus());
    QTest::keyClick(test(d, 11), Qt::Key_Down);
    QTRY_VERIFY(test(d, 0)->hasFocus());
    QTest::keyClick(test(d, 0), Qt::Key_Up);
    QTRY_VERIFY(test(d, 11)->hasFocus());
    QVERIFY(d->isVisible());  // Enter never closes the dialog
  }

  // Tab must visit the fields in the same order as Enter; both are held against kTitlePageOrder.
  void tabFollowsTheFieldOrder() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    QWidget* w = title(d, 15);
    QStringList seen;
    for (std::size_t k = 0; k < kTitlePageOrder.size(); ++k) {
      seen << w->objectName();
      // Qt's focus chain also runs through labels, containers and inner widgets. Those that take
      // no focus or have no object name are skipped, leaving the named fields.
      w = w->nextInFocusChain();
      while (w->focusPolicy() == Qt::NoFocus || w->objectName().isEmpty()) w = w->nextInFocusChain();
    }
    QStringList expected;
    for (const ExchangeControl& c : kTitlePageOrder)
      expected << QString::fromLatin1(c.kind == ExchangeControl::Kind::Code ? "CmbCode_%1" : "TxbHyodai_%1").arg(c.index);
    QCOMPARE(seen, expected);
    // The loop has already stepped past the last title field, so w is the next stop: the first
    // field of the second page.
    QCOMPARE(w->objectName(), QStringLiteral("TxbShiken_0"));
  }

  void exportCollectsTheFactorEvenWhenThenCancelled() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    // Differs from the record's factor of 10, so taking it over also has to mark the record as
    // modified.
    test(d, 11)->setText(QStringLiteral("100"));
    title(d, 1)->setText(QStringLiteral("発注者"));
    prompts_.fileAnswers.push_back(std::nullopt);  // the save dialog is cancelled
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("save"));
    // A new survey: the name in the home folder (an absolute path, never the working folder).
    QCOMPARE(prompts_.shown[0].text, QDir::home().filePath(QStringLiteral("TSnnnmmm.XML")));
    QCOMPARE(prompts_.shown[0].filter, QStringLiteral("交換ファイル (*.XML) (*.XML);;すべてのファイル (*.*) (*.*)"));
    // The factor goes into the record before the save dialog opens, so cancelling the file name
    // does not undo it, and neither does closing with CmdCancel below.
    QCOMPARE(state_->record.format.conversionFactor, 100.0f);
    QVERIFY(state_->record.modified);
    closeBy(d, "CmdCancel");
    QCOMPARE(state_->record.format.conversionFactor, 100.0f);
    QVERIFY(!QFile::exists(memoryPath()));
  }

  // A factor every value would be converted to 0 or nothing with is refused by both buttons,
  // with the options dialog's message, the focus on its box, and nothing taken or written.
  void refusesAFactorTheValuesCannotBeConvertedWith_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("buttonName");
    // Two buttons times four texts make eight rows. "1e40" is a valid number but lies beyond the
    // range of a float, about 3.4e38, which is the type of the record's factor.
    for (const char* b : {"CmdBEDfile", "CmdOK"}) {
      for (const char* t : {"0", "abc", "1e40", ""}) QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(b, t))) << t << b;
    }
  }
  void refusesAFactorTheValuesCannotBeConvertedWith() {
    QFETCH(QString, typed);
    QFETCH(QString, buttonName);
    FrmBorExchange* d = open();
    QVERIFY(d);
    title(d, 1)->setText(QStringLiteral("発注者"));
    test(d, 11)->setText(typed);
    button(d, buttonName.toLatin1().constData())->click();
    QCOMPARE(prompts_.shown.size(), 1);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("inform"));
    QCOMPARE(prompts_.shown[0].caption, QStringLiteral("データ交換用XMLファイル作成"));
    QCOMPARE(prompts_.shown[0].text, QStringLiteral("比抵抗値換算係数が 0 か、数値ではありません。\n0 以外の数値を入力してください。"));
    QVERIFY(d->isVisible());
    // Waits, as the focus may arrive after click() has returned. The cast gives both sides of the
    // comparison the same type.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(test(d, 11)));
    QCOMPARE(test(d, 11)->text(), typed);
    // Still the default of 10, and the title typed along with the bad factor has not been
    // collected either: the check comes before anything is taken over.
    QCOMPARE(state_->record.format.conversionFactor, 10.0f);
    QVERIFY(!state_->record.modified);
    QCOMPARE(state_->exchange.titleInfo[1], std::string());
    QVERIFY(!QFile::exists(memoryPath()));
    // Mended, the same button goes on.
    test(d, 11)->setText(QStringLiteral("1"));
    // Cancels the save dialog for CmdBEDfile. With CmdOK it stays unused and init() discards it.
    prompts_.fileAnswers.push_back(std::nullopt);
    // CmdOK destroys the dialog, so its end is awaited; CmdBEDfile leaves it open and cleanup()
    // deletes it.
    if (buttonName == QLatin1String("CmdOK")) {
      closeBy(d, "CmdOK");
      QVERIFY(QFile::exists(memoryPath()));
    } else {
      button(d, "CmdBEDfile")->click();
      QCOMPARE(prompts_.shown.back().kind, QStringLiteral("save"));
    }
    QCOMPARE(state_->record.format.conversionFactor, 1.0f);
    QCOMPARE(state_->exchange.titleInfo[1], std::string("発注者"));
  }

  void exportWritesTheDataSheet() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    // An ampersand has to be escaped in XML, and is expected as "&amp;" below.
    title(d, 1)->setText(QStringLiteral("A&B"));
    const QString path = dir_->filePath("TS001002.XML");
    prompts_.fileAnswers.push_back(path);
    button(d, "CmdBEDfile")->click();
    QVERIFY(prompts_.shown.size() == 1);  // no message after success
    QVERIFY(d->isVisible());
    const std::string xml = fileText(path);
    QVERIFY(xml.find("<発注機関名称>A&amp;B</発注機関名称>") != std::string::npos);
    QVERIFY(xml.find("<地点名>B-7</地点名>") != std::string::npos);
    // The row's first value 5.0 times the factor 10, with two decimals.
    QVERIFY(xml.find("<電気抵抗測定_投入前測定値>50.00</") != std::string::npos);
    QVERIFY(!state_->record.modified);  // the factor was not changed
  }

  void failedWriteTellsTheUser_data() {
    QTest::addColumn<QString>("file");      // the file chosen in the save dialog
    QTest::addColumn<QString>("standing");  // what stands at that name before: nothing, a folder or a sheet
    QTest::addColumn<bool>("refusedPartWay");  // the system refuses the write part way, as a full disk does
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "no-such-folder/TS.XML" << "" << false << QStringLiteral("フォルダがありません。");
    QTest::newRow("a folder of that name") << "TS.XML" << "folder" << false << QStringLiteral("同じ名前のフォルダがあります。");
    QTest::newRow("refused part way") << "TS.XML" << "old sheet" << true << QStringLiteral("ファイルが大きすぎます。");
  }

  void failedWriteTellsTheUser() {
    QFETCH(QString, file);
    QFETCH(QString, standing);
    QFETCH(bool, refusedPartWay);
    QFETCH(QString, reason);
    const QString path = dir_->filePath(file);
    if (standing == QLatin1String("folder")) {
      QVERIFY(QDir(dir_->path()).mkdir(file));
    } else if (!standing.isEmpty()) {
      // The old contents are the words of the column themselves, so the end of the test can
      // compare the file with the same string.
      QVERIFY(writeFileAtomically(path.toStdString(), standing.toStdString()).ok);
    }
    // A sheet of some hundred kilobytes, written in pieces, the limit below reached part way.
    if (refusedPartWay) state_->record.surveyName = std::string(300 * 1024, 'X');
    FrmBorExchange* d = open();
    QVERIFY(d);
    prompts_.fileAnswers.push_back(path);
    // Keeps the limits in force before the click; they apply to the whole process and are put back
    // straight after it, before a check can end the test.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    if (refusedPartWay) {
      struct rlimit limit = saved;
      // Lowers the soft limit alone, which a process may raise again up to the hard one. At
      // 102,400 bytes it is reached about a third of the way through the 307,200-byte name. The
      // signal is ignored because it would otherwise end the process; ignored, the write fails
      // with an error the dialog can report.
      limit.rlim_cur = 100 * 1024;
      ::signal(SIGXFSZ, SIG_IGN);
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    button(d, "CmdBEDfile")->click();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_DFL);
    // The save dialog first, then the message about the failure.
    QCOMPARE(prompts_.shown.size(), 2);
    QCOMPARE(prompts_.shown[1].kind, QStringLiteral("inform"));
    QCOMPARE(prompts_.shown[1].caption, QStringLiteral("データ交換用XMLファイル作成"));
    QVERIFY(prompts_.shown[1].text.contains(QDir::toNativeSeparators(file)));
    QVERIFY2(prompts_.shown[1].text.contains(reason), qPrintable(prompts_.shown[1].text));
    // What stood there stays, and nothing is left beside it.
    if (standing == QLatin1String("folder")) QVERIFY(QFileInfo(path).isDir());
    else if (!standing.isEmpty()) QCOMPARE(QString::fromStdString(fileText(path)), standing);
    // Hidden and system entries are included so that a temporary file with a leading dot, or one
    // of an unusual kind, would be listed too.
    for (const QString& name : QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
      QVERIFY2(!name.contains(QLatin1String(".kvtmp")), qPrintable(name));
  }

  void undeliverableCharactersAreNamedBeforeWriting() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    // Set after opening, and still named in the question: the record is examined at the time of
    // writing. ① and half-width kana can be encoded, so the question here is about delivery, not
    // about the encoding.
    state_->record.surveyName = "①工区";
    title(d, 1)->setText(QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ"));
    test(d, 10)->setText(QStringLiteral("晴れ"));
    const QString path = dir_->filePath("TS.XML");
    // First No: nothing is written; then Yes: written as typed.
    prompts_.yesNoAnswers = {false, true};
    // Not used by the first click, whose No comes before the save dialog; the second click takes
    // it. That makes one prompt, then two more, three in total.
    prompts_.fileAnswers.push_back(path);
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("yesno"));
    const QString text = prompts_.shown[0].text;
    QVERIFY(text.contains(QStringLiteral("・調査名（メイン画面）")));
    QVERIFY(text.contains("発注機関名"));
    QVERIFY(!text.contains("天候"));
    QVERIFY(!QFile::exists(path));
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 3);
    QVERIFY(fileText(path).find("<発注機関名称>ｶﾌﾞｼｷｶﾞｲｼｬ</発注機関名称>") != std::string::npos);
  }

  void valuesNotOfTheirKindAreNamedBeforeWriting() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    // Two values fail and two pass: "abc" is no concentration and 25:99 no time of day, while
    // 17:30 and 35 degrees must stay out of the list. One question names both failures.
    test(d, 6)->setText(QStringLiteral("abc"));    // 食塩濃度
    test(d, 8)->setText(QStringLiteral("25:99"));  // 開始時刻
    test(d, 9)->setText(QStringLiteral("17:30"));
    title(d, 3)->setText(QStringLiteral("35"));
    const QString path = dir_->filePath("TS.XML");
    prompts_.yesNoAnswers = {false};
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("yesno"));
    const QString text = prompts_.shown[0].text;
    QVERIFY2(text.contains(QStringLiteral("　・食塩濃度\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("　・開始時刻\n")));
    QVERIFY(!text.contains(QStringLiteral("終了時刻")));
    QVERIFY(!text.contains(QStringLiteral("緯度")));
    QVERIFY(!text.contains(QStringLiteral("機種依存文字")));  // no forbidden characters
    QVERIFY(!QFile::exists(path));
  }

  // Empty cells inside the data rows would be delivered as measured zeros: the question
  // before writing names them (the first few, and how many there are).
  void emptyCellsInsideTheDataAreNamedBeforeWriting() {
    MeasurementRecord& r = state_->record;
    // Rows 2 to 9 as the user counts them, eight in all, each with its fourth value left at 0,
    // which stands for an empty cell.
    for (int row = 1; row < 9; ++row) {
      r.depths[static_cast<std::size_t>(row)] = 1.0f + static_cast<float>(row);
      r.resistivity[static_cast<std::size_t>(row)] = {5.0f, 1.0f, 2.0f, 0.0f};  // 10分後 empty
    }
    r.recountRows();
    FrmBorExchange* d = open();
    QVERIFY(d);
    const QString path = dir_->filePath("TS.XML");
    prompts_.yesNoAnswers = {false, true};
    prompts_.fileAnswers.push_back(path);
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("yesno"));
    const QString text = prompts_.shown[0].text;
    QVERIFY2(text.contains(QStringLiteral("データの行に空のセルが 8 個あります（2行目の「10分後」、3行目の「10分後」、")),
             qPrintable(text));
    // The first five cells, rows 2 to 6, are written out; the remaining 8 - 5 = 3 are given as a
    // number.
    QVERIFY(text.contains(QStringLiteral("6行目の「10分後」 ほか 3 個）")));
    QVERIFY(text.endsWith(QStringLiteral("このままXMLファイルを作成しますか？")));
    QVERIFY(!text.contains(QStringLiteral("機種依存文字")));
    QVERIFY(!QFile::exists(path));
    button(d, "CmdBEDfile")->click();  // はい: written knowingly
    QVERIFY(QFile::exists(path));
  }

  void writesThePdfTwinBesideTheXmlWhenTicked() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    auto* twin = d->findChild<QCheckBox*>(QStringLiteral("ChkPdfTwin"));
    QVERIFY(twin);
    QVERIFY(twin->isChecked());
    state_->record.surveyName = "双子の調査";
    const QString xml = dir_->filePath("TS000001.XML");
    prompts_.fileAnswers.push_back(xml);
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);  // only the save dialog
    std::string pdf;
    QVERIFY(readFileBytes(dir_->filePath("TS000001.PDF").toStdString(), pdf));
    // The signature a PDF file begins with, so the twin is a real PDF and not just a file of that
    // name.
    QCOMPARE(pdf.substr(0, 5), std::string("%PDF-"));
    QVERIFY(fileText(xml).find("<調査件名>双子の調査</調査件名>") != std::string::npos);

    twin->setChecked(false);
    prompts_.fileAnswers.push_back(dir_->filePath("TS000002.xml"));
    button(d, "CmdBEDfile")->click();
    QVERIFY(QFile::exists(dir_->filePath("TS000002.xml")));
    // Both spellings are checked, as a file system may tell them apart and the XML's own extension
    // is in lower case this time.
    QVERIFY(!QFile::exists(dir_->filePath("TS000002.pdf")));
    QVERIFY(!QFile::exists(dir_->filePath("TS000002.PDF")));
    closeBy(d, "CmdCancel");

    FrmBorExchange* again = open();
    QVERIFY(again);
    QVERIFY(again->findChild<QCheckBox*>(QStringLiteral("ChkPdfTwin"))->isChecked());  // ticked at every opening
  }

  void listsThePairInTheDeliverysManagementFileWhenWrittenIntoABoringFolder() {
    // Set before opening, because the site name field is filled from the record at that point.
    state_->record.boringNo = "BV-2";  // the dialog's 地点名
    state_->record.surveyName = "納品の調査";
    FrmBorExchange* d = open();
    QVERIFY(d);
    auto* grndtst = d->findChild<QCheckBox*>(QStringLiteral("ChkGrndtst"));
    QVERIFY(grndtst);
    QVERIFY(grndtst->isChecked());
    // The delivery's layout: the pair goes into the boring's folder BRG0002, and the management
    // file stands one level up, in TEST, where the dialog has to create it.
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("TEST/BRG0002")));
    const QString managementPath = dir_->filePath("TEST/GRNDTST.XML");
    prompts_.fileAnswers.push_back(dir_->filePath("TEST/BRG0002/TS000001.XML"));
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);  // only the save dialog
    const ManagementRead listed = readManagementFile(managementPath.toStdString());
    QCOMPARE(static_cast<int>(listed.outcome), static_cast<int>(ManagementRead::Outcome::Read));
    const ManagementFile management(listed.root);
    QCOMPARE(management.folderOfSite("BV-2"), std::string("BRG0002"));
    QVERIFY(management.lists("BRG0002", "TS000001.XML"));
    QVERIFY(management.lists("BRG0002", "TS000001.PDF"));

    // A second pair joins the first; one outside a boring folder, or without its twin, leaves
    // the file as it is.
    prompts_.fileAnswers.push_back(dir_->filePath("TEST/BRG0002/TS000002.XML"));
    button(d, "CmdBEDfile")->click();
    // Reads the file again from disk; the numbers come from the names TS000001 and TS000002, so
    // the second export added to the list instead of replacing it.
    QCOMPARE(ManagementFile(readManagementFile(managementPath.toStdString()).root).numbersListed("BRG0002"),
             (std::set<int>{1, 2}));
    // Neither of the next two exports may change this: TS000003 goes into TEST itself, outside a
    // boring folder, and TS000004 is written without its PDF.
    const std::string before = fileText(managementPath);
    prompts_.fileAnswers.push_back(dir_->filePath("TEST/TS000003.XML"));
    button(d, "CmdBEDfile")->click();
    d->findChild<QCheckBox*>(QStringLiteral("ChkPdfTwin"))->setChecked(false);
    prompts_.fileAnswers.push_back(dir_->filePath("TEST/BRG0002/TS000004.XML"));
    button(d, "CmdBEDfile")->click();
    QCOMPARE(fileText(managementPath), before);

    // One that cannot be merged is left as it is, and the user told.
    d->findChild<QCheckBox*>(QStringLiteral("ChkPdfTwin"))->setChecked(true);
    QFile broken(managementPath);
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Breaks off inside a tag, so it cannot be parsed as XML. The comparison below expects these
    // very bytes, which shows the file was not replaced by a new one.
    broken.write("<GRNDTEST DTD_version=\"1.20\"><cut");
    broken.close();
    prompts_.shown.clear();
    prompts_.fileAnswers.push_back(dir_->filePath("TEST/BRG0002/TS000005.XML"));
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 2);
    QVERIFY2(prompts_.shown[1].text.contains(QStringLiteral("GRNDTST.XMLを読み込めない")), qPrintable(prompts_.shown[1].text));
    QCOMPARE(fileText(managementPath), std::string("<GRNDTEST DTD_version=\"1.20\"><cut"));
    closeBy(d, "CmdCancel");
  }

  void aTwinWithACharacterThePageFacesLackShowsIt() {
    // "∑" is not in the IPA faces: the twin goes through Qt's PDF writer, which finds a face
    // for it, and the sheet's time label reads back from the PDF as typed.
    FrmBorExchange* d = open();
    QVERIFY(d);
    state_->record.timeLabels[2] = "∑5分後";
    const QString xml = dir_->filePath("TS000003.XML");
    prompts_.fileAnswers.push_back(xml);
    button(d, "CmdBEDfile")->click();
    // Runs a command-line PDF tool on the twin and returns its output. pdftotext needs "-" to
    // write to standard output, pdffonts prints there anyway. A tool that does not run gives empty
    // text, and the checks below then fail.
    auto tool = [&](const char* name) {
      QProcess p;
      QStringList args{dir_->filePath("TS000003.PDF")};
      if (QByteArray(name) == "pdftotext") args << QStringLiteral("-");
      p.start(QString::fromLatin1(name), args);
      p.waitForFinished(30000);
      return QString::fromUtf8(p.readAllStandardOutput());
    };
    QVERIFY(tool("pdftotext").contains(QStringLiteral("∑5分後")));
    // The character's glyph comes from a face other than the IPA ones (the text alone would
    // read back even from a missing-glyph box).
    const QStringList fonts = tool("pdffonts").split(QLatin1Char('\n')).mid(2);
    QVERIFY2(std::any_of(fonts.begin(), fonts.end(),
                         [](const QString& line) { return !line.isEmpty() && !line.contains(QStringLiteral("IPA")); }),
             qPrintable(fonts.join(QLatin1Char('\n'))));
  }

  void aTwinThatCannotBeWrittenTakesTheXmlBack() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    // A folder of that name lets the XML succeed and the PDF fail, the one order in which
    // something has to be taken back.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("TS.PDF")));  // the twin's name is taken by a folder
    const QString xml = dir_->filePath("TS.XML");
    prompts_.fileAnswers.push_back(xml);
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 2);
    QCOMPARE(prompts_.shown[1].kind, QStringLiteral("inform"));
    QVERIFY(prompts_.shown[1].text.contains(QStringLiteral("PDFファイルを保存できませんでした。")));
    QVERIFY(prompts_.shown[1].text.contains(QStringLiteral("XMLファイルも削除しました。")));
    QVERIFY(prompts_.shown[1].text.contains(QStringLiteral("TS.PDF")));
    QVERIFY(!QFile::exists(xml));
  }

  // Characters Shift_JIS cannot hold, in the data sheet and in the memory file: named by their
  // labels before the write; いいえ writes nothing (and keeps the dialog open), はい writes "?".
  void unencodableCharactersAreNamedBeforeEachWrite() {
    FrmBorExchange* d = open();
    QVERIFY(d);
    // 𠮷 and the emoji lie outside what Shift_JIS can hold, unlike ①, which has a code there and
    // therefore belongs to the later question.
    state_->record.tester = "𠮷田";
    state_->record.surveyName = "𠮷野川";
    title(d, 0)->setText(QStringLiteral("😀測量"));
    test(d, 10)->setText(QStringLiteral("①晴れ"));  // only undeliverable: asked about separately
    const QString path = dir_->filePath("TS.XML");
    prompts_.yesNoAnswers = {false};
    prompts_.fileAnswers.push_back(path);
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);
    QVERIFY(prompts_.shown[0].text.startsWith(QStringLiteral("次の項目に、Shift_JIS で表せない文字")));
    QVERIFY(prompts_.shown[0].text.contains(QStringLiteral("試験者（メイン画面）")));
    // The survey name by the label the main window gives it.
    QVERIFY(prompts_.shown[0].text.contains(QStringLiteral("・調査名（メイン画面）")));
    QVERIFY(!prompts_.shown[0].text.contains(QStringLiteral("調査件名")));
    QVERIFY(prompts_.shown[0].text.contains(QStringLiteral("調査業者名")));
    QVERIFY(!prompts_.shown[0].text.contains(QStringLiteral("天候")));
    QVERIFY(!QFile::exists(path));
    prompts_.shown.clear();
    // One Yes for each question, the encoding first and the delivery rules second. The file name
    // queued above is still waiting, since the first attempt stopped before using it.
    prompts_.yesNoAnswers = {true, true};
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 3);  // Shift_JIS, delivery, file dialog; nothing after the write
    QVERIFY(prompts_.shown[1].text.contains(QStringLiteral("天候")));
    QVERIFY(!prompts_.shown[1].text.contains(QStringLiteral("調査業者名")));
    // The emoji becomes a single "?", although it takes two units in a QString and four bytes in
    // UTF-8.
    QVERIFY(fileText(path).find("<調査業者名>?測量</") != std::string::npos);
    // The memory file: いいえ keeps the dialog open and writes nothing.
    prompts_.shown.clear();
    // The encoding is asked about again for the memory file: the Yes given for the XML does not
    // carry over to it.
    prompts_.yesNoAnswers = {false};
    button(d, "CmdOK")->click();
    QCOMPARE(prompts_.shown.size(), 1);
    QVERIFY(prompts_.shown[0].text.contains(QStringLiteral("調査業者名")));
    QVERIFY(d->isVisible());
    QVERIFY(!QFile::exists(memoryPath()));
    prompts_.yesNoAnswers = {true};
    closeBy(d, "CmdOK");
    QVERIFY(QFile::exists(memoryPath()));
  }

  // The survey was opened by a relative name: the XML is offered in the survey's folder.
  void exportStartsInTheSurveysFolder() {
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("site")));
    state_->currentPath = "site/B-7.KVX";
    FrmBorExchange* d = open();
    QVERIFY(d);
    prompts_.fileAnswers.push_back(std::nullopt);
    button(d, "CmdBEDfile")->click();
    // The working folder belongs to the whole process, so it is put back before the comparison,
    // which could end the test.
    QDir::setCurrent(before);
    // The relative survey path has been resolved against the working folder, so the offered name
    // is absolute.
    QCOMPARE(prompts_.shown.last().text, QDir(work.path()).filePath(QStringLiteral("site/TSnnnmmm.XML")));
  }

  // Rows typed since the last count are written; rows after an empty row ask first.
  void exportRecountsTheRowsFirst() {
    MeasurementRecord& r = state_->record;
    // Rows half a metre apart, from 0.5 m down to 27.0 m, without gaps, so the first export has
    // nothing to ask.
    for (int row = 0; row < 54; ++row) {
      r.depths[row] = 0.5f * (row + 1);
      r.resistivity[row] = {5.0f, 1.0f, 2.0f, 3.0f};
    }
    r.lastRow = -1;  // not counted since they were typed
    FrmBorExchange* d = open();
    QVERIFY(d);
    const QString path = dir_->filePath("TS.XML");
    prompts_.fileAnswers.push_back(path);
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);
    const std::string xml = fileText(path);
    // The last row's number is 54, so the export counted the rows itself despite the -1 left in
    // the record.
    QVERIFY(xml.find("<電気抵抗測定_測定番号>54</") != std::string::npos);
    // Row 10 emptied: asked; いいえ writes nothing.
    r.resistivity[9] = {};
    QFile::remove(path);
    prompts_.shown.clear();
    // Queued although No should come first: if the question were left out, the file would be
    // written and the last check would fail.
    prompts_.fileAnswers.push_back(path);
    button(d, "CmdBEDfile")->click();
    QCOMPARE(prompts_.shown.size(), 1);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("yesno"));
    QVERIFY(prompts_.shown[0].text.startsWith(QStringLiteral("10行目の")));
    QVERIFY(!QFile::exists(path));
  }

  void failedMemoryWriteTellsTheUser() {
    // A folder that does not exist, so the memory file cannot be created there.
    state_->appFolder = dir_->filePath("missing").toStdString();
    FrmBorExchange* d = open();
    QVERIFY(d);
    // The dialog closes all the same; the failure costs the remembered values and is reported in
    // one message that names the file.
    closeBy(d, "CmdOK");
    QCOMPARE(prompts_.shown.size(), 1);
    QVERIFY(prompts_.shown[0].text.contains("KVXEXCH.INI"));
  }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file rather than a header.
QTEST_MAIN(TestFrmBorExchange)
#include "tst_FrmBorExchange.moc"
