// The help window with the readme, the about box, and the modeless windows of the menus.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/chart/FrmView.h"
#include "app/exchange/FrmBorExchange.h"
#include "app/help/FrmHelp.h"
#include "app/help/frmAbout.h"
#include "core/AppState.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"
#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

// Drives the help window, the about box, the chart preview and the exchange dialog through Qt Test
// slots. Slots that need the main window build their own MainWindowHarness, call start() and then
// trigger menu or toolbar actions, while the text functions and the about box are called directly.
// No state is shared between slots, so each one sets up its own folders and scripted answers.
class TestMainHelp : public QObject {
  Q_OBJECT

 private slots:
  void readmeText_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three lines") << QStringList{"一行目", "二行目", "三行目"} << true << "kvrreadme.txt"
                                 << "一行目\n二行目\n三行目\n";
    // An existing but empty readme must give empty text, not the notice of the "missing" row.
    QTest::newRow("empty file") << QStringList{} << true << "kvrreadme.txt" << "";
    // The file on disk differs in case from the other rows, so the lookup has to ignore case even
    // where the file system does not.
    QTest::newRow("other letter case") << QStringList{"使用方法"} << true << "KVRreadme.TXT" << "使用方法\n";
    QTest::newRow("missing") << QStringList{} << false << "" 
                             << "KVRreadme.txtファイルがありません。\n"
                                "Kelvora.exeと同じフォルダにKVRreadme.txtファイルをコピーしてください。\n";
  }

  void readmeText() {
    QFETCH(QStringList, lines);
    QFETCH(bool, present);
    QFETCH(QString, fileName);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    if (present) {
      std::vector<std::string> l;
      for (const QString& s : lines) l.push_back(s.toStdString());
      QVERIFY(writeLineFile(joinPath(dir.path().toStdString(), fileName.toStdString()), l).write.ok);
    }
    QCOMPARE(helpText({dir.path().toStdString()}), shown);
  }

  void helpWindowIsOneModelessInstance() {
    MainWindowHarness h;
    QVERIFY(h.start());
    // Written after start() and before the first trigger, so the text compared below cannot have
    // been loaded while the main window was starting.
    QVERIFY(writeLineFile(joinPath(h.dir.path().toStdString(), "kvrreadme.txt"), {"入力のしかた"}).write.ok);
    h.f().actHelp->trigger();
    FrmHelp* help = h.window->helpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QStringLiteral("Kelvoraの使用方法"));
    QCOMPARE(help->text()->toPlainText(), QStringLiteral("入力のしかた\n"));
    QVERIFY(!help->isModal());
    h.f().actHelp->trigger();
    QCOMPARE(h.window->helpWindow(), help);
    // The pointer comparison alone would miss a second window that helpWindow() does not return;
    // counting the children catches it.
    QCOMPARE(h.window->findChildren<FrmHelp*>().size(), 1);
    // The main window stays usable.
    QVERIFY(h.window->isEnabled());
    // It closes with the main window.
    QVERIFY(h.window->close());
    // Closing may destroy the window or only hide it, and both pass. The null test must come first
    // because the pointer is used after it.
    QTRY_VERIFY(!h.window->helpWindow() || !h.window->helpWindow()->isVisible());
  }

  // Escape closes the help window as it closes every other window, also from its text.
  void escapeClosesTheHelpWindow() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.f().actHelp->trigger();
    FrmHelp* help = h.window->helpWindow();
    QVERIFY(help);
    // A widget reports focus only while its window is active, so activation has to be waited for
    // before setFocus() is checked.
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    help->text()->setFocus();
    QTRY_VERIFY(help->text()->hasFocus());
    QTest::keyClick(help->text(), Qt::Key_Escape);
    QTRY_VERIFY(!help->isVisible());
  }

  void builtReadmeIsFoundBesideTheProgram() {
    // The build copies kvrreadme.txt beside the executables; the help text is no notice.
    const std::vector<std::string> folders = {QCoreApplication::applicationDirPath().toStdString() +
                                              "/../../src/app"};
    QVERIFY(helpText(folders).contains(QStringLiteral("地下水検層")));
  }

  // The readme the program ships is a file of the earlier tool's kind: code page 932, every
  // line ended by CR LF, bytes that read back as they are.
  void shippedReadmeIsCodePage932WithCrLf() {
    std::string bytes;
    QVERIFY(readFileBytes(KELVORA_FIXTURES_DIR "/../../kvrreadme.txt", bytes));
    QVERIFY(!bytes.empty());
    bool clean = false;
    const std::string text = decodeCp932(bytes, &clean);
    QVERIFY(clean);
    // Clean decoding is not enough: code page 932 has more than one byte pair for some characters,
    // so only encoding back and comparing shows that the bytes are kept.
    QCOMPARE(encodeCp932(text), bytes);
    QVERIFY(bytes.ends_with("\r\n"));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // A plain byte scan works because the second byte of a code page 932 pair is never below
      // 0x40, so it cannot look like CR or LF. The index test comes first, so an LF at position 0
      // fails instead of reading before the start.
      if (bytes[i] == '\n') QVERIFY2(i > 0 && bytes[i - 1] == '\r', qPrintable(QStringLiteral("LF alone at %1").arg(i)));
      if (bytes[i] == '\r') QVERIFY2(i + 1 < bytes.size() && bytes[i + 1] == '\n', qPrintable(QStringLiteral("CR alone at %1").arg(i)));
    }
  }

  void installedReadmeIsFoundInTheDataFolder() {
    // An installation puts the readme in share/kelvora beside its bin folder, not beside the
    // program; the help window looks there last.
    AppState state;
    QTemporaryDir appFolder;
    state.appFolder = appFolder.path().toStdString();
    const std::vector<std::string> folders = helpReadmeFolders(state);
    const QString data = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/kelvora");
    QVERIFY(!folders.empty());
    // The order of the list matters here: the program's own folder comes first and the shared data
    // folder last.
    QCOMPARE(QString::fromStdString(folders.back()), data);
    QCOMPARE(QString::fromStdString(folders.front()), appFolder.path());
  }

  void versionText() {
    QCOMPARE(kelvora::versionText(1, 40, 1), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.40.0001"));
    QVERIFY(buildVersionText().startsWith(QStringLiteral("ﾊﾞｰｼﾞｮﾝ ")));
    // section() from index 2 keeps what follows the second dot: "1.40.0001" leaves "0001", four
    // characters. A last part above 9999 would fail here.
    QCOMPARE(buildVersionText().section(QLatin1Char('.'), 2).size(), 4);
  }

  void aboutBox() {
    test::ScriptedPrompts prompts;
    frmAbout about(prompts);
    QCOMPARE(about.windowTitle(), QStringLiteral("Kelvoraのﾊﾞｰｼﾞｮﾝ情報"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Kelvora 地下水検層"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), buildVersionText());
    QVERIFY(about.findChild<QLabel*>(QStringLiteral("lblDescription"))->text().startsWith(QStringLiteral("本プログラムは")));
    auto* sysInfo = about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
    QCOMPARE(sysInfo->text(), QStringLiteral("ｼｽﾃﾑ情報(&S)..."));
    sysInfo->click();
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].caption, QStringLiteral("Kelvora"));
    QCOMPARE(prompts.shown[0].text, QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    QVERIFY(ok->isDefault());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key_Escape);
    QTRY_VERIFY(!about.isVisible());
  }

  void aboutFromMenuIsModal() {
    MainWindowHarness h;
    QVERIFY(h.start());
    bool sawModal = false;
    // Queued before the trigger because a modal dialog holds trigger() until it closes; the timer
    // fires inside the dialog's own event loop. If no dialog is found, sawModal stays false and
    // the test fails.
    QTimer::singleShot(0, [&] {
      auto* about = h.window->findChild<frmAbout*>();
      sawModal = about && about->isModal();
      if (about) about->accept();
    });
    h.f().actAbout->trigger();
    QVERIFY(sawModal);
  }

  void chartPreviewFromMenuAndToolbarIsModal() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.prompts.fileAnswers = {QStringLiteral(KELVORA_EXAMPLES_DIR "/sample.KVX")};
    h.f().actOpen->trigger();
    for (QAction* a : {h.f().actChart, h.f().toolButtons[4]}) {
      bool sawModal = false;
      QTimer::singleShot(0, [&] {
        auto* view = h.window->findChild<FrmView*>();
        sawModal = view && view->isModal();
        if (view) view->reject();
      });
      a->trigger();
      QVERIFY(sawModal);
      // The preview must be gone once trigger() returns, otherwise the second pass could find the
      // old one instead of the one the toolbar button opens.
      QVERIFY(!h.window->findChild<FrmView*>());
    }
  }

  void exchangeDialogFromMenuAndToolbar() {
    MainWindowHarness h;
    QVERIFY(h.start());
    h.f().actExchange->trigger();
    QTRY_COMPARE(h.window->findChildren<FrmBorExchange*>().size(), 1);
    // The menu has already opened the dialog, so the toolbar button must reuse it: the count stays
    // at 1.
    h.f().toolButtons[9]->trigger();
    QCOMPARE(h.window->findChildren<FrmBorExchange*>().size(), 1);
    QVERIFY(h.window->findChild<FrmBorExchange*>()->isVisible());
  }
};

QTEST_MAIN(TestMainHelp)
#include "tst_main_help.moc"
