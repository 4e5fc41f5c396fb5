// The chart preview: its size in the page's proportions, the buttons over the drawing, the
// kept drawing, and 印刷 without a printer (the page saved as a PDF file instead).

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/PageView.h"
#include "app/chart/FrmView.h"
#include "core/AppState.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/FileIO.h"
#include "support/ScriptedPrompts.h"

using namespace kelvora;

namespace {

std::unique_ptr<AppState> sampleState() {
  auto state = std::make_unique<AppState>();
  startUp(*state, "");
  state->record.clearRecordForLoad();
  const std::string path = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";
  if (readMeasurementFile(path, state->record).stop != ReadStop::None) return nullptr;
  state->record.recountRows();
  state->currentPath = path;
  return state;
}

// The darkest grey level within `radius` pixels of a point.
int darkestNear(const QImage& image, int x, int y, int radius) {
  int darkest = 255;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const QPoint p(x + dx, y + dy);
      if (image.rect().contains(p)) darkest = std::min(darkest, qGray(image.pixel(p)));
    }
  return darkest;
}

}  // namespace

class TestFrmView : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<AppState> state_;
  test::ScriptedPrompts prompts_;

  std::unique_ptr<FrmView> open() {
    auto view = std::make_unique<FrmView>(*state_, prompts_);
    view->show();
    view->activateWindow();
    if (!QTest::qWaitForWindowActive(view.get())) return nullptr;
    return view;
  }

 private slots:
  void init() {
    state_ = sampleState();
    QVERIFY(state_);
    prompts_ = test::ScriptedPrompts();
  }

  void takesTheScreenHeightAndThePageProportions() {
    auto view = open();
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QStringLiteral("プレビュー"));
    QVERIFY(view->isModal());
    const QSizeF page = view->pageSizeMm();
    QCOMPARE(page, QSizeF(210, 297));  // no print service here: the current printer's A4 portrait
    const int screenHeight = view->screen()->geometry().height();
    QCOMPARE(view->frameGeometry().height(), qRound(screenHeight * 0.9));
    const QSize client = view->size();
    QVERIFY(std::abs(client.width() - client.height() * page.width() / page.height()) <= 1.0);
    const double clientWidthMm = client.width() / static_cast<double>(view->logicalDpiX()) * 25.4;
    QVERIFY(std::abs(view->pageScale() - clientWidthMm / page.width()) < 1e-5);
    // The window manager shows only the buttons named, and they are minimise and close.
    const Qt::WindowFlags flags = view->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
  }

  void putsTheTwoButtonsOverTheDrawing() {
    auto view = open();
    QVERIFY(view);
    auto* print = view->findChild<QPushButton*>(QStringLiteral("Command1_0"));
    auto* close = view->findChild<QPushButton*>(QStringLiteral("Command1_1"));
    QVERIFY(print && close);
    QCOMPARE(print->text(), QStringLiteral("印刷(&P)"));
    QCOMPARE(close->text(), QStringLiteral("閉じる(&C)"));
    const double pxPerTwip = view->logicalDpiX() / 1440.0;
    QCOMPARE(print->geometry(), QRect(0, 0, qRound(1100 * pxPerTwip), qRound(330 * pxPerTwip)));
    QCOMPARE(close->geometry().topLeft(), QPoint(qRound(1095 * pxPerTwip), 0));
    close->click();
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(view->result(), int(QDialog::Rejected));
  }

  void keepsTheDrawingWithThinFrameLinesThroughResizing() {
    auto view = open();
    QVERIFY(view);
    QTRY_VERIFY(!view->drawing().isNull());
    const QImage kept = view->drawing();
    QCOMPARE(kept.deviceIndependentSize().toSize(), view->size());
    // The outer frame's left edge: leftMargin page millimetres from the left, scaled, in the
    // screen's own pixels.
    const double pxPerMm = view->logicalDpiX() * kept.devicePixelRatio() / 25.4 * view->pageScale();
    const auto& f = state_->record.format;
    const double plotHeight = (f.depthRange[2] - f.depthRange[1]) * 1000.0 / state_->record.scaleDenominator;
    const double bottomMm = view->pageSizeMm().height() - f.bottomMargin - 5;
    const int x = qRound(f.leftMargin * pxPerMm);
    for (double yMm = bottomMm - plotHeight; yMm < bottomMm; yMm += plotHeight / 7)
      QVERIFY2(darkestNear(kept, x, qRound(yMm * pxPerMm), 1) < 100, qPrintable(QString::number(yMm)));
    // Nothing is drawn right of the frame's right edge in the plot's height.
    const int right = qRound((f.leftMargin + 165) * pxPerMm);
    QCOMPARE(darkestNear(kept, right, qRound((bottomMm - plotHeight / 2) * pxPerMm), 1),
             qGray(view->palette().color(QPalette::Window).rgb()));

    // A smaller window keeps the page's scale: it shows the page's top left part, with
    // scroll bars to reach the rest.
    const QSize half = view->size() / 2;
    view->resize(half);
    QTRY_COMPARE(view->size(), half);
    QTRY_VERIFY(view->pageView().verticalScrollBar()->maximum() > 0);
    QTRY_VERIFY(view->pageView().horizontalScrollBar()->maximum() > 0);
    const QImage part = view->drawing();
    QVERIFY(part.width() < kept.width());
    // The same pixels, but for a few where a text crosses the window's edge.
    const QImage same = kept.copy(QRect(QPoint(0, 0), part.size())).convertToFormat(part.format());
    int differ = 0;
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x) differ += part.pixel(x, y) != same.pixel(x, y);
    QVERIFY2(differ <= part.width() * part.height() / 1000, qPrintable(QString::number(differ)));
  }

  // Ctrl++ / Ctrl+= / Ctrl+- step through the zooms, Ctrl+0 goes back to the whole page;
  // every step draws the page again through the surface, with its 1-pixel lines 1 pixel wide
  // at the place the zoom gives them.
  void zoomsInStepsAndDrawsThePageAgainAtEach() {
    auto view = open();
    QVERIFY(view);
    PageView& page = view->pageView();
    const QImage whole = view->drawing();
    QCOMPARE(page.zoom(), 1.0);
    QCOMPARE(page.verticalScrollBar()->maximum(), 0);
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      double zoom;
    } steps[] = {
        {Qt::Key_Plus, Qt::ControlModifier, 1.25}, {Qt::Key_Equal, Qt::ControlModifier, 1.5},
        {Qt::Key_Plus, Qt::ControlModifier, 2.0},  {Qt::Key_Minus, Qt::ControlModifier, 1.5},
        {Qt::Key_Plus, Qt::ControlModifier, 2.0},  {Qt::Key_0, Qt::ControlModifier, 1.0},
        {Qt::Key_Minus, Qt::ControlModifier, 1.0},  // not smaller than the whole page
    };
    for (const auto& step : steps) {
      const int drawn = page.drawCount();
      QTest::keyClick(view->findChild<QPushButton*>(QStringLiteral("Command1_0")), step.key, step.modifiers);
      QCOMPARE(page.zoom(), step.zoom);
      const QImage shown = view->drawing();
      QCOMPARE(shown.deviceIndependentSize().toSize(), page.viewport()->size());
      if (step.zoom > 1.0) {
        QVERIFY(page.drawCount() > drawn);
        QVERIFY(page.verticalScrollBar()->maximum() > 0);
      }
    }
    QCOMPARE(page.verticalScrollBar()->maximum(), 0);
    QCOMPARE(view->drawing(), whole);

    // At 200 % from the page's corner the frame's left edge lies twice as far in, still one
    // line of dark pixels with the background beside it.
    page.setZoom(2.0, QPointF(0, 0));
    QCOMPARE(page.horizontalScrollBar()->value(), 0);
    const QImage big = view->drawing();
    const double pxPerMm = view->logicalDpiX() * big.devicePixelRatio() / 25.4 * view->pageScale() * 2.0;
    const auto& f = state_->record.format;
    const double plotHeight = (f.depthRange[2] - f.depthRange[1]) * 1000.0 / state_->record.scaleDenominator;
    const double bottomMm = view->pageSizeMm().height() - f.bottomMargin - 5;
    const int x = qRound(f.leftMargin * pxPerMm);
    const int y = qRound((bottomMm - plotHeight * 0.9) * pxPerMm);
    QVERIFY(y < big.height());
    QVERIFY(darkestNear(big, x, y, 1) < 100);
    const int background = qGray(view->palette().color(QPalette::Window).rgb());
    QCOMPARE(darkestNear(big, x - 4, y, 1), background);
    QCOMPARE(darkestNear(big, x + 4, y, 1), background);
  }

  // Ctrl + wheel zooms about the pointer: the page point under it stays there; the wheel
  // alone scrolls, and dragging moves the page.
  void wheelZoomsAboutThePointerAndDraggingScrolls() {
    auto view = open();
    QVERIFY(view);
    PageView& page = view->pageView();
    QWidget* area = page.viewport();
    const QPointF at(area->width() * 0.7, area->height() * 0.6);
    auto onPage = [&] { return (at - page.pageRect().topLeft()) / page.zoom(); };
    const QPointF before = onPage();
    for (int notch = 0; notch < 3; ++notch) {
      QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(area, &wheel);
    }
    QCOMPARE(page.zoom(), 2.0);
    QVERIFY((onPage() - before).manhattanLength() < 2.0);

    const int top = page.verticalScrollBar()->value();
    QWheelEvent scroll(at, area->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &scroll);
    QVERIFY(page.verticalScrollBar()->value() > top);
    QCOMPARE(page.zoom(), 2.0);

    const int left = page.horizontalScrollBar()->value(), down = page.verticalScrollBar()->value();
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(area, QPoint(70, 80));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(70, 80));
    QCOMPARE(page.horizontalScrollBar()->value(), left + 30);
    QCOMPARE(page.verticalScrollBar()->value(), down + 20);

    QWheelEvent out(at, area->mapToGlobal(at), QPoint(), QPoint(0, -360 * 3), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &out);
    QCOMPARE(page.zoom(), 1.0);
    QCOMPARE(page.horizontalScrollBar()->maximum(), 0);
  }

  void warnsOverTheDrawingWhenTheChartRunsOffThePage() {
    {
      auto view = open();
      QVERIFY(view);
      QTRY_VERIFY(!view->drawing().isNull());
      QVERIFY(view->fitWarning().isEmpty());  // 30 m at 1/200 fits
      QVERIFY(!view->findChild<QLabel*>(QStringLiteral("LblFit"))->isVisible());
    }
    state_->record.format.depthRange = {0, 0, 50};  // 250 mm of plot
    state_->settings.paperSize = 9;
    auto view = open();
    QVERIFY(view);
    QTRY_VERIFY(!view->drawing().isNull());
    if (view->pageSizeMm() != QSizeF(210, 297)) QSKIP("the installed printer's paper is not A4");
    QCOMPARE(view->fitWarning(),
             QStringLiteral("解析図が用紙に収まりません（作図深度 0.00～50.00 m、縮尺 1/200：必要な高さ 250.0 mm、用紙の作図範囲 210.0 mm）"));
    auto* line = view->findChild<QLabel*>(QStringLiteral("LblFit"));
    QVERIFY(line && line->isVisible());
    QCOMPARE(line->text(), view->fitWarning());
    // Right of the two buttons, at the top of the drawing.
    const auto* close = view->findChild<QPushButton*>(QStringLiteral("Command1_1"));
    QVERIFY(line->geometry().left() >= close->geometry().right());
    QCOMPARE(line->geometry().top(), 0);
    QCOMPARE(state_->record.format.depthRange[2], 50.0f);
  }

  void printingWithoutAPrinterOffersAPdfFile() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    prompts_.yesNoAnswers = {true, false};
    prompts_.fileAnswers = {pdf};
    auto view = open();
    QVERIFY(view);
    QTRY_VERIFY(!view->drawing().isNull());
    const QImage kept = view->drawing();
    auto* print = view->findChild<QPushButton*>(QStringLiteral("Command1_0"));
    print->click();
    QCOMPARE(prompts_.shown.size(), 2);
    QCOMPARE(prompts_.shown[0].kind, QStringLiteral("yesno"));
    QCOMPARE(prompts_.shown[0].caption, QStringLiteral("プレビュー"));
    QCOMPARE(prompts_.shown[1].kind, QStringLiteral("save"));
    QVERIFY(prompts_.shown[1].text.endsWith(QStringLiteral("sample.pdf")));
    std::string bytes;
    QVERIFY(readFileBytes(pdf.toStdString(), bytes));
    QVERIFY(bytes.rfind("%PDF", 0) == 0);
    QCOMPARE(view->drawing(), kept);
    QVERIFY(view->isVisible());

    // Answering No saves nothing.
    QFile::remove(pdf);
    print->click();
    QCOMPARE(prompts_.shown.size(), 3);
    QVERIFY(!QFile::exists(pdf));
  }

  // A scale the chart cannot use: the preview says so instead of showing a blank page.
  void anUnusableScaleIsSaid() {
    for (const char* scale : {"1/0", "1/abc"}) {
      state_->record.scaleText = scale;
      state_->record.scaleDenominator = scaleDenominatorOf(scale);
      prompts_.shown.clear();
      auto view = open();
      QVERIFY(view);
      QCOMPARE(prompts_.shown.size(), 1);
      QCOMPARE(prompts_.shown[0].caption, QStringLiteral("プレビュー"));
      QVERIFY(prompts_.shown[0].text.startsWith(QStringLiteral("図の縮尺「%1」では解析図を描けません。").arg(QLatin1String(scale))));
    }
    state_->record.scaleText = "1/200";
    state_->record.scaleDenominator = 200;
    prompts_.shown.clear();
    auto view = open();
    QVERIFY(view);
    QVERIFY(prompts_.shown.isEmpty());
  }

  void aFailedSaveIsReported() {
    QTemporaryDir dir;
    prompts_.yesNoAnswers = {true};
    prompts_.fileAnswers = {dir.filePath(QStringLiteral("missing/chart.pdf"))};
    auto view = open();
    QVERIFY(view);
    QVERIFY(!view->printChart());
    QCOMPARE(prompts_.shown.size(), 3);
    QCOMPARE(prompts_.shown[2].kind, QStringLiteral("inform"));
    QVERIFY(prompts_.shown[2].text.contains(QStringLiteral("missing")));
    QVERIFY2(prompts_.shown[2].text.contains(QStringLiteral("フォルダがありません。")), qPrintable(prompts_.shown[2].text));
  }

  // A survey opened by a relative name: the PDF is offered beside it, by an absolute path.
  void pdfIsOfferedBesideTheSurveyByAnAbsolutePath() {
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    state_->currentPath = "survey.KVX";
    prompts_.yesNoAnswers = {true};
    prompts_.fileAnswers = {std::nullopt};
    auto view = open();
    QVERIFY(view);
    view->printChart();
    QDir::setCurrent(before);
    QCOMPARE(prompts_.shown[1].text, QDir(work.path()).filePath(QStringLiteral("survey.pdf")));
  }
};

QTEST_MAIN(TestFrmView)
#include "tst_FrmView.moc"
