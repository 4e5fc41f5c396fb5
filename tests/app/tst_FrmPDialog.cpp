// The printer settings dialog on a print service held in memory: its controls and captions,
// the wiring of each event to the dialog's rules, ＯＫ, キャンセル, Escape and the close box,
// the remembered printer that is gone, no printer at all, the command from the main window's
// menu and toolbar, and the system's dialog on an old system.

#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/dialogs/FrmPDialog.h"
#include "core/AppState.h"
#include "core/printer/MemoryPrintSystem.h"
#include "core/text/FileIO.h"
#include "support/MainWindowHarness.h"
#include "support/ScriptedPrompts.h"

using namespace kelvora;

namespace {

// Builds three printers with known papers, bins, copies and orientations, starts a state on them
// and works the dialog by key and mouse. Choosing a printer makes it current at once, while the
// remembered settings change only with ＯＫ, so the cases look at state->printer and state->settings
// separately. The state is declared before the dialog, which works on it and so has to be
// destroyed first. Cases that use the main window attach the printers before start() and queue
// their dialog steps on a timer, because the triggered action returns only after the dialog
// closes.
std::shared_ptr<MemoryPrintSystem> printers() {
  auto sys = std::make_shared<MemoryPrintSystem>();
  // After name, type and place come the current paper, bin, copies and orientation, then the
  // papers and bins the printer offers. Plotter thus stands at A3 (8), manual feed (4), 3 copies
  // and landscape (2). Labels has codes the lists do not name and orientation 0, to reach the
  // unknown cases.
  sys->printers = {
      {{"Office", "Acme Laser 5", "lpd://office/queue", 9, 7, 1, 1}, {8, 9, 11}, {1, 2, 7}},
      {{"Plotter", "Acme Plot A3", "ipp://plotter", 8, 4, 3, 2}, {8, 9}, {4, 7}},
      {{"Labels", "Label Maker", "usb://labels", 256, 13, 1, 0}, {9}, {7, 13}},
  };
  sys->defaultName = "Office";
  return sys;
}

// The default argument is evaluated on each call, so each case gets its own printers and cannot
// disturb another.
std::unique_ptr<AppState> startedState(std::shared_ptr<MemoryPrintSystem> sys = printers()) {
  auto state = std::make_unique<AppState>();
  startUp(*state, "");
  // The printers must be attached before startUpPrinter(), which takes the default printer's
  // values into the settings; the cases rely on finding Office remembered there.
  state->printer.attach(std::move(sys));
  startUpPrinter(*state, false, {});
  return state;
}

template <typename T>
T* child(QWidget& w, const char* name) {
  return w.findChild<T*>(QString::fromLatin1(name));
}

// A rectangle of the dialog in twips.
QRect twipsRect(const QWidget& w, int left, int top, int width, int height) {
  // A twip is 1/1440 inch. At 96 dpi that is 15 twips to a pixel, so left 360 becomes 24 and top
  // 620 becomes 41 after rounding.
  const double px = w.logicalDpiX() / 1440.0;
  return QRect(qRound(left * px), qRound(top * px), qRound(width * px), qRound(height * px));
}

// Chooses a list entry with the keyboard, as a user does.
void chooseWithKeys(QComboBox* box, int index) {
  box->setFocus();
  // Home gives a fixed starting row, so the index counts from the top whatever was chosen before.
  // On a closed box each key changes the selection, so the entries in between are chosen on the
  // way: index 2 passes 0 and 1.
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
}

// Clicks the arrow of a scroll bar at its top end.
void clickTopArrow(QScrollBar* bar) {
  // The style option is filled by hand because the scroll bar's own method for it is protected.
  // initFrom() supplies the rectangle and state that the style needs to place the arrow.
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = copiesOnScrollBar(bar->value());
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  // Asking the style for the arrow's rectangle keeps the click on target whatever style the test
  // runs under.
  const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, bar);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow.center());
}

}  // namespace

class TestFrmPDialog : public QObject {
  Q_OBJECT

  std::unique_ptr<FrmPDialog> open(AppState& state) {
    auto d = std::make_unique<FrmPDialog>(state);
    d->show();
    d->activateWindow();
    // Focus and key events depend on an active window. A null result makes the caller's QVERIFY(d)
    // end the case there instead of failing later on missing focus.
    if (!QTest::qWaitForWindowActive(d.get())) return nullptr;
    return d;
  }

 private slots:
  void showsItsControlsWithTheirCaptions() {
    auto state = startedState();
    auto d = open(*state);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("プリンタ設定"));
    QVERIFY(d->isModal());
    QStringList frames;
    for (auto* g : d->findChildren<QGroupBox*>()) frames << g->title();
    // The frames are compared as a whole list, so their order and number count too, while the
    // labels below only have to be present.
    QCOMPARE(frames, (QStringList{"プリンタ", "用紙", "印刷の向き"}));
    QStringList labels;
    for (auto* l : d->findChildren<QLabel*>()) labels << l->text();
    for (const char* text : {"名前(&N):", "サイズ(&Z):", "給紙方法(&S):", "部数(&C)", "部 (1-999)", "A"})
      QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    QCOMPARE(child<QPushButton>(*d, "CmdOK")->text(), QStringLiteral("Ｏ　Ｋ (&O)"));
    QCOMPARE(child<QPushButton>(*d, "CmdCancel")->text(), QStringLiteral("キャンセル(&Q)"));
    QCOMPARE(child<QRadioButton>(*d, "OptPOri_0")->text(), QStringLiteral("縦(&P)"));
    QCOMPARE(child<QRadioButton>(*d, "OptPOri_1")->text(), QStringLiteral("横(&L)"));

    auto* size = child<QComboBox>(*d, "CmbPSize");
    // Fifteen named papers and a last entry that stands for a code without a name.
    QCOMPARE(size->count(), 16);
    QCOMPARE(size->itemText(0), QStringLiteral("レター、8 1/2 x 11 inch"));
    QCOMPARE(size->itemText(14), QStringLiteral("クォート、215 x 275 mm"));
    QCOMPARE(size->itemText(15), QStringLiteral("その他(不明)"));
    auto* bin = child<QComboBox>(*d, "CmbKyushi");
    QCOMPARE(bin->count(), 13);
    QCOMPARE(bin->itemText(11), QStringLiteral("カセットカートリッジ"));
    QCOMPARE(bin->itemText(12), QStringLiteral("その他(不明)"));

    // The default printer, opened on the remembered values start-up took from it.
    QCOMPARE(child<QComboBox>(*d, "CmbPrName")->currentText(), QStringLiteral("Office"));
    QCOMPARE(child<QLabel>(*d, "LblSyurui")->text(), QStringLiteral("種類:    Acme Laser 5"));
    QCOMPARE(child<QLabel>(*d, "LblBasyo")->text(), QStringLiteral("場所:    lpd://office/queue"));
    QCOMPARE(size->currentText(), QStringLiteral("A4、210 x 297 mm"));
    QCOMPARE(bin->currentText(), QStringLiteral("自動(既定値)"));
    QCOMPARE(child<QLineEdit>(*d, "TxbBusu")->text(), QStringLiteral("1"));
    QVERIFY(child<QRadioButton>(*d, "OptPOri_0")->isChecked());
    QVERIFY(!child<QLabel>(*d, "LblPrNote")->isVisible());

    auto* sample = child<QLabel>(*d, "LblPOri");
    QCOMPARE(sample->geometry(), twipsRect(*d, 360, 620, 420, 555));
    QCOMPARE(sample->alignment(), Qt::AlignCenter);
    QCOMPARE(sample->font().pointSizeF(), 18.0);
    // The family depends on the fonts installed, so QFontInfo is asked for the font really in use
    // and either kind of serif face is accepted.
    QVERIFY(QFontInfo(sample->font()).family().contains(QStringLiteral("Serif")) ||
            QFontInfo(sample->font()).family() == QStringLiteral("Times New Roman"));

    // Centred on the screen.
    const QRect screen = d->screen()->availableGeometry();
    // Two pixels are allowed for the rounding of halves and the window frame.
    QVERIFY(std::abs(d->frameGeometry().center().x() - screen.center().x()) <= 2);
    QVERIFY(std::abs(d->frameGeometry().center().y() - screen.center().y()) <= 2);
  }

  void choosingAPrinterShowsItsOwnValues() {
    auto state = startedState();
    auto d = open(*state);
    QVERIFY(d);
    chooseWithKeys(child<QComboBox>(*d, "CmbPrName"), 1);
    // The chosen printer is current already, without ＯＫ; this is why キャンセル has something to undo.
    QCOMPARE(state->printer.deviceName(), std::string("Plotter"));
    QCOMPARE(child<QLabel>(*d, "LblSyurui")->text(), QStringLiteral("種類:    Acme Plot A3"));
    QCOMPARE(child<QLabel>(*d, "LblBasyo")->text(), QStringLiteral("場所:    ipp://plotter"));
    QCOMPARE(child<QLineEdit>(*d, "TxbBusu")->text(), QStringLiteral("3"));
    QCOMPARE(copiesOnScrollBar(child<QScrollBar>(*d, "VScroll1")->value()), 3);
    QCOMPARE(child<QComboBox>(*d, "CmbPSize")->currentText(), QStringLiteral("A3、297 x 420 mm"));
    QCOMPARE(child<QComboBox>(*d, "CmbKyushi")->currentText(), QStringLiteral("手差し"));
    QVERIFY(child<QRadioButton>(*d, "OptPOri_1")->isChecked());
    // Landscape swaps the sample's width and height and moves it so that its centre stays nearly
    // where it was.
    QCOMPARE(child<QLabel>(*d, "LblPOri")->geometry(), twipsRect(*d, 315, 675, 555, 420));

    // A printer on a custom paper (code 256) and a name-less bin shows その他(不明) for both.
    chooseWithKeys(child<QComboBox>(*d, "CmbPrName"), 2);
    QCOMPARE(child<QComboBox>(*d, "CmbPSize")->currentText(), QStringLiteral("その他(不明)"));
    QCOMPARE(child<QComboBox>(*d, "CmbKyushi")->currentText(), QStringLiteral("その他(不明)"));
    QVERIFY(child<QRadioButton>(*d, "OptPOri_1")->isChecked());  // its orientation 0 changes nothing
    // Labels left the landscape of Plotter standing, so this click is a real change back to
    // portrait.
    QTest::mouseClick(child<QRadioButton>(*d, "OptPOri_0"), Qt::LeftButton);
    QCOMPARE(d->model().orientation(), 1);
    QCOMPARE(child<QLabel>(*d, "LblPOri")->geometry(), twipsRect(*d, 360, 620, 420, 555));
  }

  void copiesBoxAndScrollBar() {
    auto state = startedState();
    auto d = open(*state);
    QVERIFY(d);
    auto* box = child<QLineEdit>(*d, "TxbBusu");
    auto* bar = child<QScrollBar>(*d, "VScroll1");
    QVERIFY(test::MainWindowHarness::focus(box));
    QTRY_COMPARE(box->selectedText(), QStringLiteral("1"));

    // The values just outside each end of 1 to 999. They are refused only when the box is left,
    // and the last good number comes back.
    for (const char* wrong : {"0", "1000"}) {
      test::MainWindowHarness::retype(box, QString::fromLatin1(wrong));
      QVERIFY(test::MainWindowHarness::focus(child<QComboBox>(*d, "CmbKyushi")));
      QCOMPARE(box->text(), QStringLiteral("1"));
      QCOMPARE(copiesOnScrollBar(bar->value()), 1);
      // Back into the box, so that the next wrong number is typed and left in the same way.
      QVERIFY(test::MainWindowHarness::focus(box));
    }
    test::MainWindowHarness::retype(box, QStringLiteral("12"));
    // The bar follows while the box still has the focus. Its raw value is no number of copies, so
    // it is converted before comparing.
    QCOMPARE(copiesOnScrollBar(bar->value()), 12);
    // 999 is at the top end: the upper arrow adds a copy.
    clickTopArrow(bar);
    QCOMPARE(copiesOnScrollBar(bar->value()), 13);
    QCOMPARE(box->text(), QStringLiteral("13"));
  }

  void okStoresAndAppliesTheChoice() {
    auto state = startedState();
    auto d = open(*state);
    QVERIFY(d);
    // The printer has to be chosen first, because that loads its own A3, 3 copies and landscape
    // over whatever the other controls show.
    chooseWithKeys(child<QComboBox>(*d, "CmbPrName"), 1);
    chooseWithKeys(child<QComboBox>(*d, "CmbPSize"), 8);  // A4
    QTest::mouseClick(child<QRadioButton>(*d, "OptPOri_0"), Qt::LeftButton);
    test::MainWindowHarness::retype(child<QLineEdit>(*d, "TxbBusu"), QStringLiteral("2"));
    QTest::mouseClick(child<QPushButton>(*d, "CmdOK"), Qt::LeftButton);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // Run after the dialog has closed; the checks then expect the same choice in the settings and
    // on the printer, with A4 stored as its code 9 although it is entry 8 of the list.
    applyPrinterChoice(*state);
    QCOMPARE(state->settings.printerName, std::string("Plotter"));
    QCOMPARE(int(state->settings.paperSize), 9);
    QCOMPARE(int(state->settings.copies), 2);
    QCOMPARE(int(state->settings.orientation), 1);
    QCOMPARE(state->printer.deviceName(), std::string("Plotter"));
    QCOMPARE(state->printer.copies(), 2);
    QCOMPARE(state->printer.orientation(), 1);
  }

  void cancelEscapeAndTheCloseBox_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("currentAfter");
    QTest::newRow("キャンセル") << "cancel" << "Office";
    QTest::newRow("Escape") << "escape" << "Office";
    // The close box differs from キャンセル and Escape: the printer chosen in the dialog stays current,
    // though the settings still name Office.
    QTest::newRow("close box") << "close" << "Plotter";
  }

  void cancelEscapeAndTheCloseBox() {
    QFETCH(QString, how);
    QFETCH(QString, currentAfter);
    auto state = startedState();
    auto d = open(*state);
    QVERIFY(d);
    chooseWithKeys(child<QComboBox>(*d, "CmbPrName"), 1);
    QTest::mouseClick(child<QRadioButton>(*d, "OptPOri_1"), Qt::LeftButton);
    if (how == QLatin1String("cancel")) QTest::mouseClick(child<QPushButton>(*d, "CmdCancel"), Qt::LeftButton);
    if (how == QLatin1String("escape")) QTest::keyClick(d.get(), Qt::Key_Escape);
    if (how == QLatin1String("close")) d->close();
    QVERIFY(!d->isVisible());
    applyPrinterChoice(*state);
    QCOMPARE(state->settings.printerName, std::string("Office"));
    // Still the portrait taken from Office at start-up, although the dialog stood at landscape
    // when it was left.
    QCOMPARE(int(state->settings.orientation), 1);
    QCOMPARE(QString::fromStdString(state->printer.deviceName()), currentAfter);
  }

  void aRememberedPrinterThatIsGoneIsNamed() {
    auto state = startedState();
    // Set after start-up, so the dialog itself meets a name that is not in the list. It falls back
    // to Office but shows the remembered A3 and landscape, not Office's own A4 and portrait.
    state->settings.printerName = "Gone";
    state->settings.paperSize = 8;
    state->settings.orientation = 2;
    auto d = open(*state);
    QVERIFY(d);
    QCOMPARE(child<QComboBox>(*d, "CmbPrName")->currentText(), QStringLiteral("Office"));
    auto* note = child<QLabel>(*d, "LblPrNote");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("前回のプリンタ「Gone」が見つかりません。"));
    QCOMPARE(child<QComboBox>(*d, "CmbPSize")->currentText(), QStringLiteral("A3、297 x 420 mm"));
    QVERIFY(child<QRadioButton>(*d, "OptPOri_1")->isChecked());
  }

  void withoutAPrinterItSaysSoAndStoresNothing() {
    // A print system without printers and without a default name.
    auto state = startedState(std::make_shared<MemoryPrintSystem>());
    state->settings.printerName = "Gone";
    auto d = open(*state);
    QVERIFY(d);
    auto* note = child<QLabel>(*d, "LblPrNote");
    QVERIFY(note->isVisible());
    QVERIFY(note->text().startsWith(QStringLiteral("プリンタがインストールされていません。")));
    QVERIFY(!child<QComboBox>(*d, "CmbPrName")->isEnabled());
    QCOMPARE(child<QLabel>(*d, "LblSyurui")->text(), QStringLiteral("種類："));
    QCOMPARE(child<QLabel>(*d, "LblBasyo")->text(), QStringLiteral("場所："));
    QTest::mouseClick(child<QPushButton>(*d, "CmdOK"), Qt::LeftButton);
    QVERIFY(!d->isVisible());
    // ＯＫ closes the dialog as usual but leaves the remembered name alone, so it can still be found
    // on a later run.
    QCOMPARE(state->settings.printerName, std::string("Gone"));
    QVERIFY(!state->applyingSavedPrinter);
  }

  void startUpGivesTheRememberedValuesToTheDefaultWhenThePrinterIsGone() {
    test::MainWindowHarness h;
    // The settings file has to be in the harness folder before start(), which reads it.
    QVERIFY(writeLineFile(joinPath(h.dir.path().toStdString(), "KVRSET.INI"),
                          {"ApliPrinter=Gone", "ApliPSize=8", "ApliPBin=4", "ApliPOrient=2"})
                .write.ok);
    h.state.printer.attach(printers());
    QVERIFY(h.start());
    ensurePrinterStartedUp(h.state);  // the first use of the printer
    // The default printer takes A3 and landscape; it has no manual feed (4), so its bin stays.
    QCOMPARE(h.state.printer.deviceName(), std::string("Office"));
    QCOMPARE(h.state.printer.paperSize(), 8);
    QCOMPARE(h.state.printer.paperBin(), 7);
    QCOMPARE(h.state.printer.orientation(), 2);
    QCOMPARE(h.state.printer.copies(), 1);

    QString note;
    QTimer::singleShot(0, [&] {
      // Waits until the dialog is the active modal widget, since the timer may fire before it is
      // shown.
      QTRY_VERIFY(qobject_cast<FrmPDialog*>(QApplication::activeModalWidget()));
      auto* d = qobject_cast<FrmPDialog*>(QApplication::activeModalWidget());
      note = child<QLabel>(*d, "LblPrNote")->text();
      d->close();
    });
    h.f().actPrinter->trigger();
    QCOMPARE(note, QStringLiteral("前回のプリンタ「Gone」が見つかりません。"));
    // Closed by its close box: the remembered printer is kept for a run where it is back.
    h.window->close();
    const LineFileRead file = readLineFile(joinPath(h.dir.path().toStdString(), "KVRSET.INI"));
    QVERIFY(file.opened);
    // Checked by position: the printer's name is on the 32nd line and the paper on the 33rd,
    // although the file written above had only four lines.
    QCOMPARE(QString::fromStdString(file.lines.at(31)), QStringLiteral("ApliPrinter=Gone"));
    QCOMPARE(QString::fromStdString(file.lines.at(32)), QStringLiteral("ApliPSize=8"));
  }

  void theMenuAndTheToolbarOpenIt() {
    test::MainWindowHarness h;
    h.state.printer.attach(printers());
    QVERIFY(h.start());
    for (QAction* a : {h.f().actPrinter, h.f().toolButtons[6]}) {
      QString seen;
      QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<FrmPDialog*>(QApplication::activeModalWidget()));
        auto* d = qobject_cast<FrmPDialog*>(QApplication::activeModalWidget());
        seen = d->windowTitle();
        chooseWithKeys(child<QComboBox>(*d, "CmbPrName"), 1);
        QTest::mouseClick(child<QPushButton>(*d, "CmdOK"), Qt::LeftButton);
      });
      a->trigger();
      QCOMPARE(seen, QStringLiteral("プリンタ設定"));
      QCOMPARE(h.state.printer.deviceName(), std::string("Plotter"));
      // Puts the device back on the default. Otherwise the second round would begin on Plotter and
      // its check would pass even if the toolbar's dialog changed nothing.
      h.state.printer.followSystemDefault();
    }
    QVERIFY(h.prompts.shown.isEmpty());
  }

  void anOldSystemShowsTheSystemDialogAndTouchesNothing() {
    auto state = startedState();
    state->modernOS = false;
    // The current printer now differs from the remembered Office, so a copy made in either
    // direction would show in the last two checks.
    state->printer.makeCurrent("Plotter");
    test::ScriptedPrompts prompts;
    openPrinterSettings(*state, prompts, nullptr);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].kind, QStringLiteral("printsetup"));
    QCOMPARE(state->printer.deviceName(), std::string("Plotter"));
    QCOMPARE(state->settings.printerName, std::string("Office"));
  }
};

// This defines a main() of its own, so the file has to be built as a separate test program.
QTEST_MAIN(TestFrmPDialog)
#include "tst_FrmPDialog.moc"
