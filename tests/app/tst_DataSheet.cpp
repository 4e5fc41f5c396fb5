// The record-sheet preview: its layout on the paper, page turning at both ends, printing the
// page shown and every page (one job each) on a recording printer, the PDF offered when no
// printer is installed, the A4-landscape warning and the 測定記録 command while it is open.

#include <QProcess>
#include <QScrollBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main/Messages.h"
#include "app/PageView.h"
#include "app/sheet/DataSheet.h"
#include "core/AppState.h"
#include "support/MainWindowHarness.h"
#include "support/ScriptedPrompts.h"

using namespace kelvora;

namespace {

// A printer that keeps the pages it is given instead of printing them.
class RecordingPrinter : public SheetPrinter {
 public:
  struct Shared {
    std::optional<PrinterPaper> paper = PrinterPaper{9, 2};
    bool fails = false;
    QList<int> jobs;  // the page of each job, in order
    QStringList titles;
  };
  explicit RecordingPrinter(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
  std::optional<PrinterPaper> paper() const override { return s_->paper; }
  QSizeF paperSizeMm() const override {
    if (!s_->paper) return {};
    const QSizeF a = s_->paper->paperCode == 8 ? QSizeF(297, 420) : QSizeF(210, 297);
    return s_->paper->orientation == 2 ? a.transposed() : a;
  }
  QString name() const override { return QStringLiteral("RecordingPrinter"); }
  bool printPage(MeasurementRecord&, const AppSettings&, int page, const QString& title) override {
    if (s_->fails) return false;
    s_->jobs << page;
    s_->titles << title;
    return true;
  }

 private:
  std::shared_ptr<Shared> s_;
};

// Prompts that also note whether the window asking was already on screen.
class NotingPrompts : public test::ScriptedPrompts {
 public:
  QList<bool> parentVisible;
  void inform(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) override {
    parentVisible << (parent && parent->isVisible());
    ScriptedPrompts::inform(parent, caption, text, icon);
  }
};

// Rows 0..lastRow measured, 1 m apart.
void fillRows(MeasurementRecord& r, int from, int lastRow) {
  for (int i = from; i <= lastRow; ++i) {
    r.depths[i] = static_cast<float>(i + 1);
    r.resistivity[i][0] = 50;
    r.resistivity[i][1] = 10;
    for (int k = 2; k < kTimeColumns; ++k) r.resistivity[i][k] = 10 + static_cast<float>(k);
  }
}

struct Fixture {
  AppState state;
  NotingPrompts prompts;
  std::shared_ptr<RecordingPrinter::Shared> printer = std::make_shared<RecordingPrinter::Shared>();
  std::unique_ptr<DataSheet> sheet;

  explicit Fixture(int lastRow) {
    startUp(state, "");
    fillRows(state.record, 0, lastRow);
    state.record.recountRows();
  }
  bool open() {
    sheet = std::make_unique<DataSheet>(state, prompts, nullptr, std::make_unique<RecordingPrinter>(printer));
    sheet->show();
    sheet->activateWindow();
    return QTest::qWaitForWindowActive(sheet.get());
  }
  QPushButton* button(int index) { return sheet->findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(index)); }
  void click(int index) { button(index)->click(); }
};

std::optional<QString> run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestDataSheet : public QObject {
  Q_OBJECT

 private slots:
  void opensOnThePaperWithItsButtons() {
    Fixture f(10);
    f.printer->paper.reset();  // no printer: A4 landscape
    QVERIFY(f.open());
    QCOMPARE(f.sheet->windowTitle(), QStringLiteral("プレビュー (データシート)"));
    QCOMPARE(f.sheet->paperSizeMm(), QSizeF(297, 210));
    const QRect screen = f.sheet->screen()->geometry();
    const QSize client = f.sheet->size();
    QVERIFY(std::abs(f.sheet->frameGeometry().height() - qRound(screen.height() * 0.9)) <= 1);
    QVERIFY(std::abs(client.width() - qRound(client.height() * 297.0 / 210.0)) <= 1);
    QVERIFY(std::abs(f.sheet->frameGeometry().center().x() - screen.center().x()) <= 4);  // centred
    const double clientWidthMm = client.width() / double(f.sheet->logicalDpiX()) * 25.4;
    QCOMPARE(f.sheet->previewScale(), float(clientWidthMm / 297.0));
    QCOMPARE(f.sheet->sheetState().sheetFontScale, f.sheet->previewScale());
    QCOMPARE(f.sheet->sheetState().sheetPenWidth, 2);
    QVERIFY(!f.sheet->isModal());

    // Left to right: 閉じる, 前ページ, 次ページ, 表示頁印刷, 全頁印刷, at the top over the page.
    const int order[] = {4, 0, 1, 2, 3};
    const QStringList captions = {QStringLiteral("閉じる(&C)"), QStringLiteral("前ページ(&B)"), QStringLiteral("次ページ(&N)"),
                                  QStringLiteral("表示頁印刷(&P)"), QStringLiteral("全頁印刷(&A)")};
    int x = 0;
    for (int i = 0; i < 5; ++i) {
      QPushButton* b = f.button(order[i]);
      QVERIFY(b);
      QCOMPARE(b->text(), captions[i]);
      QCOMPARE(b->y(), 0);
      QCOMPARE(b->x(), x);
      x += b->width();
    }
    // The page is drawn on white, with the frame's top-left corner 12 mm and 22 mm in.
    const QImage& img = f.sheet->drawing();
    QVERIFY(!img.isNull());
    const double pxPerMm = img.width() / 297.0;
    QCOMPARE(img.pixelColor(img.width() - 3, img.height() / 2), QColor(Qt::white));
    bool ink = false;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        ink |= qGray(img.pixel(qRound(12 * pxPerMm) + dx, qRound(100 * pxPerMm) + dy)) < 128;
    QVERIFY(ink);
    QVERIFY(f.prompts.shown.isEmpty());
    f.click(4);
    QVERIFY(!f.sheet->isVisible());
  }

  void pageButtonsStopAtBothEnds_data() {
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("pages");
    QTest::newRow("one row") << 0 << 1;
    QTest::newRow("no rows") << -1 << 1;
    QTest::newRow("two pages") << 59 << 2;
    QTest::newRow("31 rows") << 30 << 2;
  }

  void pageButtonsStopAtBothEnds() {
    QFETCH(int, lastRow);
    QFETCH(int, pages);
    Fixture f(lastRow);
    QVERIFY(f.open());
    QCOMPARE(f.sheet->sheetState().sheetPageCount, pages);
    QCOMPARE(f.sheet->sheetState().sheetPageLabel, QStringLiteral("(1/%1)").arg(pages).toStdString());
    const QImage first = f.sheet->drawing();
    f.click(0);
    QCOMPARE(f.sheet->pageShown(), 1);
    for (int p = 2; p <= pages; ++p) {
      f.click(1);
      QCOMPARE(f.sheet->pageShown(), p);
      QCOMPARE(f.sheet->sheetState().sheetPageLabel, QStringLiteral("(%1/%2)").arg(p).arg(pages).toStdString());
    }
    QVERIFY(pages == 1 || f.sheet->drawing() != first);
    f.click(1);
    QCOMPARE(f.sheet->pageShown(), pages);
    for (int p = pages - 1; p >= 1; --p) {
      f.click(0);
      QCOMPARE(f.sheet->pageShown(), p);
    }
    f.click(0);
    QCOMPARE(f.sheet->pageShown(), 1);
    QCOMPARE(f.sheet->drawing(), first);
  }

  void printsEveryPageAsItsOwnJobAndComesBack() {
    Fixture f(89);  // three pages
    f.state.currentPath = "/surveys/B-1.KVX";
    QVERIFY(f.open());
    f.click(1);
    QCOMPARE(f.sheet->pageShown(), 2);
    const QImage shown = f.sheet->drawing();
    f.click(3);
    QCOMPARE(f.printer->jobs, (QList<int>{1, 2, 3}));
    QCOMPARE(f.printer->titles[2], QStringLiteral("B-1.KVX 測定記録 (3/3)"));
    QCOMPARE(f.sheet->pageShown(), 2);
    QCOMPARE(f.sheet->drawing(), shown);  // printing does not redraw the preview
    f.click(1);
    QCOMPARE(f.sheet->pageShown(), 3);
    f.click(2);
    QCOMPARE(f.printer->jobs, (QList<int>{1, 2, 3, 3}));
    QVERIFY(f.prompts.shown.isEmpty());

    // A record without rows prints its one empty form.
    Fixture blank(-1);
    QVERIFY(blank.open());
    blank.click(3);
    QCOMPARE(blank.printer->jobs, (QList<int>{1}));
  }

  void aJobThatCannotStartIsReported() {
    Fixture f(89);
    f.printer->fails = true;
    QVERIFY(f.open());
    QVERIFY(!f.sheet->printAllPages());
    QCOMPARE(f.prompts.shown.size(), 1);  // the run stops at the first page
    QCOMPARE(f.prompts.shown[0].caption, QStringLiteral("データシート印刷"));
    QCOMPARE(f.prompts.shown[0].text, messages::printFailed(QStringLiteral("RecordingPrinter")));
    QVERIFY(!f.sheet->printShownPage());
    QCOMPARE(f.prompts.shown.size(), 2);
  }

  void rowsTypedWhileOpenAreShownAndPrinted() {
    Fixture f(35);  // two pages when it opens
    QVERIFY(f.open());
    QCOMPARE(f.sheet->sheetState().sheetPageCount, 2);
    fillRows(f.state.record, 36, 70);  // typed in the main window meanwhile, not saved
    f.click(1);
    f.click(1);
    QCOMPARE(f.sheet->pageShown(), 3);
    QCOMPARE(f.sheet->sheetState().sheetPageLabel, std::string("(3/3)"));
    f.click(3);
    QCOMPARE(f.printer->jobs, (QList<int>{1, 2, 3}));
    // Rows deleted meanwhile: the page shown moves back within the pages.
    for (int i = 20; i <= 70; ++i) f.state.record.resistivity[i].fill(0);
    f.click(0);
    QCOMPARE(f.sheet->pageShown(), 1);
    QCOMPARE(f.sheet->sheetState().sheetPageLabel, std::string("(1/1)"));
  }

  // The survey emptied (New) or changed meanwhile while page 1 is shown: a page button at the
  // end of the pages still draws what the record holds now, not what it held.
  void aPageButtonAtTheEndDrawsTheRecordAsItIsNow_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("前ページ") << 0;
    QTest::newRow("次ページ") << 1;
  }
  void aPageButtonAtTheEndDrawsTheRecordAsItIsNow() {
    QFETCH(int, button);
    Fixture f(20);  // one page
    QVERIFY(f.open());
    const QImage before = f.sheet->drawing();
    for (int i = 0; i <= 20; ++i) f.state.record.resistivity[i].fill(0);
    f.state.record.surveyName = "新しい調査";
    f.click(button);
    QCOMPARE(f.sheet->pageShown(), 1);
    QVERIFY(f.sheet->drawing() != before);
    Fixture fresh(-1);
    fresh.state.record = f.state.record;
    QVERIFY(fresh.open());
    QCOMPARE(f.sheet->drawing(), fresh.sheet->drawing());
  }

  void withoutAPrinterOffersAPdf() {
    QTemporaryDir dir;
    Fixture f(89);
    f.printer->paper.reset();
    QVERIFY(f.open());
    const QString all = dir.filePath(QStringLiteral("all.pdf")), one = dir.filePath(QStringLiteral("one.pdf"));
    f.prompts.yesNoAnswers = {true, true, false};
    f.prompts.fileAnswers = {all, one};
    QVERIFY(f.sheet->printAllPages());
    f.click(1);
    QVERIFY(f.sheet->printShownPage());
    QVERIFY(!f.sheet->printShownPage());  // declined
    QCOMPARE(f.prompts.shown.size(), 5);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("yesno"));
    QVERIFY(f.printer->jobs.isEmpty());
    const auto infoAll = run(QStringLiteral("pdfinfo"), {all});
    QVERIFY(infoAll && infoAll->contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    QVERIFY(infoAll->contains(QStringLiteral("842 x 595 pts (A4)")));
    const auto infoOne = run(QStringLiteral("pdfinfo"), {one});
    QVERIFY(infoOne && infoOne->contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    QVERIFY(run(QStringLiteral("pdftotext"), {one, QStringLiteral("-")})->contains(QStringLiteral("(2/3)")));

    // A PDF that cannot be written names the path and the reason.
    f.prompts.shown.clear();
    const QString bad = dir.filePath(QStringLiteral("missing/x.pdf"));
    f.prompts.yesNoAnswers = {true};
    f.prompts.fileAnswers = {bad};
    QVERIFY(!f.sheet->printAllPages());
    QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("inform"));
    QVERIFY(f.prompts.shown.last().text.startsWith(QStringLiteral("PDFファイルを保存できませんでした。\n") + bad + "\n"));
    QVERIFY(f.prompts.shown.last().text.size() > (QStringLiteral("PDFファイルを保存できませんでした。\n") + bad + "\n").size());
  }

  // The sheet zooms as the chart does; a page turn keeps the zoom and draws the new page at
  // it; the print-out's font scale is the preview's again after every drawing.
  void zoomsAndKeepsTheZoomAcrossPages() {
    Fixture f(89);
    QVERIFY(f.open());
    PageView& page = f.sheet->pageView();
    const QImage whole = f.sheet->drawing();
    QTest::keyClick(f.button(1), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(f.button(1), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(page.zoom(), 1.5);
    // The top left corner, where the page's header and depths are.
    page.horizontalScrollBar()->setValue(0);
    page.verticalScrollBar()->setValue(0);
    const int drawn = page.drawCount();
    const QImage zoomed = f.sheet->drawing();
    QCOMPARE(page.drawCount(), drawn + 1);
    QVERIFY(zoomed != whole);
    QVERIFY(page.horizontalScrollBar()->maximum() > 0);
    QCOMPARE(f.sheet->sheetState().sheetFontScale, f.sheet->previewScale());
    f.click(1);
    QCOMPARE(f.sheet->pageShown(), 2);
    QCOMPARE(page.zoom(), 1.5);
    QVERIFY(f.sheet->drawing() != zoomed);
    QTest::keyClick(f.button(1), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(page.zoom(), 1.25);
    QTest::keyClick(f.button(1), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(page.zoom(), 1.0);
    f.click(0);
    QCOMPARE(f.sheet->drawing(), whole);
  }

  // PDF保存, right of the five buttons, writes every page as one PDF even with a printer
  // installed, starting beside the survey with its name; nothing is printed.
  void savesEveryPageAsOnePdfBesideTheSurvey() {
    QTemporaryDir dir;
    Fixture f(89);
    f.state.currentPath = dir.filePath(QStringLiteral("調査1.KVX")).toStdString();
    QVERIFY(f.open());
    QPushButton* save = f.sheet->findChild<QPushButton*>(QStringLiteral("CmdSavePdf"));
    QVERIFY(save);
    QCOMPARE(save->text(), QStringLiteral("PDF保存(&S)"));
    QVERIFY(save->x() >= f.button(3)->geometry().right());
    QCOMPARE(f.button(4)->x(), 0);
    f.click(1);
    const QString out = dir.filePath(QStringLiteral("sheet.pdf"));
    f.prompts.fileAnswers = {out};
    save->click();
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("save"));
    QCOMPARE(f.prompts.shown[0].text, dir.filePath(QStringLiteral("調査1_測定記録.pdf")));
    QVERIFY(f.printer->jobs.isEmpty());
    QCOMPARE(f.sheet->pageShown(), 2);
    const auto info = run(QStringLiteral("pdfinfo"), {out});
    QVERIFY(info && info->contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    // Saving onto that file again asks first, No as its default: No keeps the file, Yes replaces it.
    for (const bool replace : {false, true}) {
      QFile::resize(out, 5);
      f.prompts.shown.clear();
      f.prompts.fileAnswers = {out};
      f.prompts.yesNoAnswers = {replace};
      save->click();
      QCOMPARE(f.prompts.shown.size(), 2);
      QCOMPARE(f.prompts.shown[1].kind, QStringLiteral("yesno"));
      QVERIFY(f.prompts.shown[1].defaultNo);
      QVERIFY(f.prompts.shown[1].text.contains(QStringLiteral("置き換えますか")));
      QCOMPARE(QFileInfo(out).size() > 5, replace);
    }
    // A survey not saved yet starts in the folder last used, named 測定記録.
    f.state.currentPath.clear();
    f.state.savePath = dir.filePath(QStringLiteral("old.KVX")).toStdString();
    f.prompts.shown.clear();
    save->click();  // cancelled
    QCOMPARE(f.prompts.shown[0].text, dir.filePath(QStringLiteral("測定記録.pdf")));
  }

  void warnsAfterOpeningUnlessThePaperIsA4Landscape_data() {
    QTest::addColumn<int>("paperCode");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("warns");
    QTest::newRow("A4 portrait") << 9 << 1 << true << true;
    QTest::newRow("A3 landscape") << 8 << 2 << true << true;
    QTest::newRow("A4 landscape") << 9 << 2 << true << false;
    QTest::newRow("no printer") << 9 << 1 << false << false;
  }

  void warnsAfterOpeningUnlessThePaperIsA4Landscape() {
    QFETCH(int, paperCode);
    QFETCH(int, orientation);
    QFETCH(bool, installed);
    QFETCH(bool, warns);
    Fixture f(10);
    if (installed)
      f.printer->paper = PrinterPaper{paperCode, orientation};
    else
      f.printer->paper.reset();
    QWidget owner;
    DataSheet* sheet = openRecordSheet(f.state, f.prompts, &owner, std::make_unique<RecordingPrinter>(f.printer));
    QVERIFY(sheet->isVisible());
    QCOMPARE(f.prompts.shown.size(), warns ? 1 : 0);
    if (warns) {
      QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("inform"));
      QCOMPARE(f.prompts.shown[0].caption, QStringLiteral("データシート印刷"));
      QCOMPARE(f.prompts.shown[0].text, QStringLiteral("用紙設定をしてください(Ａ４横)。"));
      QVERIFY(f.prompts.parentVisible[0]);  // the preview was open first
    }
    // The preview takes the printer's paper; without one it is A4 landscape.
    const QSizeF paper = installed ? RecordingPrinter(f.printer).paperSizeMm() : QSizeF(297, 210);
    QCOMPARE(sheet->paperSizeMm(), paper);
    QVERIFY(std::abs(sheet->width() - qRound(sheet->height() * paper.width() / paper.height())) <= 1);
  }

  void theCommandWhileOpenShowsPageOneAfresh() {
    test::MainWindowHarness h;
    QVERIFY(h.start());
    fillRows(h.record(), 0, 40);
    h.f().actRecordSheet->trigger();
    const QList<DataSheet*> open = h.window->findChildren<DataSheet*>();
    QCOMPARE(open.size(), 1);
    DataSheet* sheet = open[0];
    QTRY_VERIFY(sheet->isVisible());
    sheet->command(1);
    QCOMPARE(sheet->pageShown(), 2);
    const QImage before = sheet->drawing();
    h.record().resistivity[0][5] = 99;  // changed in the main window meanwhile
    sheet->command(0);
    QVERIFY(sheet->drawing() != before);
    const QImage stale = sheet->drawing();
    sheet->command(1);
    h.record().resistivity[0][5] = 55;
    h.f().toolButtons[5]->trigger();
    QCOMPARE(h.window->findChildren<DataSheet*>().size(), 1);
    QCOMPARE(h.window->findChildren<DataSheet*>()[0], sheet);
    QCOMPARE(sheet->pageShown(), 1);
    QVERIFY(sheet->drawing() != stale);  // fresh values
    QVERIFY(h.window->isEnabled());       // modeless: the main window stays usable
    sheet->command(4);
    QTRY_COMPARE(h.window->findChildren<DataSheet*>().size(), 0);
  }
};

QTEST_MAIN(TestDataSheet)
#include "tst_DataSheet.moc"
