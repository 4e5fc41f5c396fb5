// The QPainter surface with the real fonts: the face mapping, millimetres on the device, and
// the chart's fitting rules measured with the installed IPA faces.

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QtTest>

#include "../../bench/BenchRecords.h"
#include "core/chart/ChartPage.h"
#include "render/FontMapping.h"
#include "render/QPainterSurface.h"

using namespace kelvora;

namespace {

// A QPainter surface that also keeps the text it draws.
class KeepingSurface : public QPainterSurface {
 public:
  using QPainterSurface::QPainterSurface;
  std::vector<SurfaceOp> texts;

 protected:
  void draw(const SurfaceOp& op) override {
    if (op.kind == SurfaceOp::Kind::Text) texts.push_back(op);
    QPainterSurface::draw(op);
  }
};

QImage page(int dpi) {
  QImage image(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  image.fill(Qt::white);
  return image;
}

SurfaceGeometry a4(int dpi) {
  SurfaceGeometry g;
  g.pixelsPerInch = dpi;
  return g;
}

}  // namespace

class TestQPainterSurface : public QObject {
  Q_OBJECT

 private slots:
  void mapsTheFaceNames_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("installed");
    QTest::newRow("proportional gothic") << QStringLiteral("ＭＳ Ｐゴシック") << QStringLiteral("IPAPGothic");
    QTest::newRow("gothic") << QStringLiteral("ＭＳ ゴシック") << QStringLiteral("IPAGothic");
    QTest::newRow("mincho") << QStringLiteral("ＭＳ 明朝") << QStringLiteral("IPAMincho");
    QTest::newRow("proportional mincho") << QStringLiteral("ＭＳ Ｐ明朝") << QStringLiteral("IPAPMincho");
  }

  void mapsTheFaceNames() {
    QFETCH(QString, face);
    QFETCH(QString, installed);
    if (!QFontDatabase::families().contains(installed)) QSKIP("the IPA fonts are not installed");
    QCOMPARE(resolveFontFamily(face), installed);
    QCOMPARE(QFontInfo(mappedFont(face, 10.5)).family(), installed);
  }

  void keepsOtherNamesAndFindsASerifFace() {
    QCOMPARE(resolveFontFamily(QStringLiteral("Arial")), QStringLiteral("Arial"));
    const QString serif = resolveFontFamily(QStringLiteral("Times New Roman"));
    QVERIFY(serif == QStringLiteral("Times New Roman") || serif == QStringLiteral("Liberation Serif"));
  }

  void drawsMillimetresAtTheDeviceResolution() {
    QImage image = page(300);
    {
      QPainterSurface s(image, a4(300));
      s.DrawWidth(3);
      s.Line(10, 20, 110, 20);           // 100 mm at 300 dpi: 1181 pixels
      s.Line(NAN, 0, 50, INFINITY);       // dropped, not drawn
      s.Line(0, 0, 1e30f, 1e30f);         // held inside the engine's range
    }
    const int y = qRound(20 / 25.4 * 300);
    QVERIFY(qGray(image.pixel(qRound(10 / 25.4 * 300) + 2, y)) < 64);
    QVERIFY(qGray(image.pixel(qRound(110 / 25.4 * 300) - 2, y)) < 64);
    QVERIFY(qGray(image.pixel(qRound(112 / 25.4 * 300), y)) > 192);
    QVERIFY(qGray(image.pixel(qRound(60 / 25.4 * 300), y + 10)) > 192);
  }

  void measuresTextWithTheDeviceFont() {
    QImage image = page(600);
    QPainterSurface s(image, a4(600));
    s.FontName("ＭＳ ゴシック");
    s.FontSize(10);
    const QFontMetricsF fm(mappedFont(QStringLiteral("ＭＳ ゴシック"), 10 * 600.0 / image.logicalDpiY()), &image);
    QVERIFY(std::abs(s.TextWidth("地下水") - fm.horizontalAdvance(QStringLiteral("地下水")) / 600 * 25.4) < 1e-3);
    // A fixed-pitch kanji at 10 points is about 3.5 mm wide.
    QVERIFY(std::abs(s.TextWidth("地") - 10 * 25.4 / 72) < 0.2);
  }

  void fitsTheHeaderWithTheRealFaces() {
    MeasurementRecord record;
    AppSettings settings;
    record.applyStartupDefaults();
    record.resetForNew(settings.startupChartName);
    record.format.depthRange = {1, 0, 20};
    record.surveyName = QStringLiteral("令和八年度 ○○川流域地下水流動状況調査業務委託（その２）地下水検層解析および流動層区間判定業務").toStdString();
    QImage image = page(300);
    KeepingSurface s(image, a4(300));
    drawAnalysisChart(s, record, settings, {1.0f, 297.0f, 2, 3});
    bool surveyFound = false;
    QStringList titleParts;
    for (const auto& t : s.texts) {
      const QFont font = mappedFont(QString::fromStdString(t.fontName), t.fontSizePt * 300.0 / image.logicalDpiY());
      const double widthMm = QFontMetricsF(font, &image).horizontalAdvance(QString::fromStdString(t.text)) / 300 * 25.4;
      if (t.text == record.surveyName) {
        surveyFound = true;
        QVERIFY2(widthMm < 134.0, qPrintable(QString::number(widthMm)));
        QVERIFY(t.fontSizePt < 10.5f);
      }
      if (t.fontName == "ＭＳ Ｐ明朝" && (t.text == "孔内" || t.text == "水位")) titleParts << QString::fromStdString(t.text);
    }
    QVERIFY(surveyFound);
    // "孔内水位" is wider than its 10-mm column at 10.5 points: two lines.
    QCOMPARE(titleParts, (QStringList{QStringLiteral("孔内"), QStringLiteral("水位")}));
  }

  // Leaving out what lies outside the page changes no pixel: the chart of a survey five
  // times deeper than the page, with markers, and operations placed at the page's edges
  // whose pen, anti-aliased edge or glyphs reach just inside, beside ones wholly outside.
  void operationsOutsideThePageAreLeftOutWithoutChangingThePicture_data() {
    QTest::addColumn<int>("scene");
    QTest::addColumn<int>("minSkipped");
    QTest::newRow("survey deeper than the page") << 0 << 5000;
    QTest::newRow("edges") << 1 << 12;
  }

  void operationsOutsideThePageAreLeftOutWithoutChangingThePicture() {
    QFETCH(int, scene);
    QFETCH(int, minSkipped);
    const int dpi = 150;
    MeasurementRecord record = bench::fullSurveyRecord();
    record.format.depthRange = {1, 0, 200.25f};  // 1000 mm at 1/200
    record.format.columnStyles[3].marker = "○";
    record.format.columnStyles[3].markerSize = 6;
    AppSettings settings;
    settings.setFactoryDefaults();
    auto drawScene = [&](DrawingSurface& s) {
      if (scene == 0) {
        drawAnalysisChart(s, record, settings, {1.0f, 297.0f, 2, 3});
        return;
      }
      const float w = 210, h = 297, px = 25.4f / dpi;  // one pixel in mm
      for (int width : {1, 9, 40}) {
        s.DrawWidth(width);
        const float reach = (width / 2.0f) * px;  // half the pen: inside by less than that
        s.Line(-0.5f * reach, 10, -0.5f * reach, 50, 0x0000FF);             // left edge, pen inside
        s.Line(w + 0.5f * reach, 10, w + 0.5f * reach, 50, 0x00FF00);       // right edge
        s.Line(10, -0.5f * reach, 50, -0.5f * reach, 0xFF0000);             // top edge
        s.Line(10, h + 0.5f * reach, 50, h + 0.5f * reach, 0xFF00FF);       // bottom edge
        s.Line(-30, -30, -1, -1, 0x000000, LineShape::Box);                 // outside: left out
        s.Line(w + 1, 60, w + 30, 90, 0x000000, LineShape::FilledBox);      // outside
        s.Line(60, h + 5, 90, h + 30);                                      // outside
        s.Line(-50, 100, w + 50, 100);                                      // crosses the page
        s.Line(-20, 120 + width, -10, 110 + width, 0x808080, LineShape::Box);  // outside
      }
      s.Line(-0.2f * px, 200, -5 * px, 220, 0x000000, LineShape::FilledBox);  // anti-aliased edge only
      s.FontSize(40);
      s.CurrentX(-20);
      s.CurrentY(150);
      s.Print("地下水検層ABC");  // starts left of the page, ends on it
      s.CurrentX(-60);
      s.CurrentY(170);
      s.Print("地下");  // wholly left of the page
      s.CurrentX(20);
      s.CurrentY(-10);
      s.Print("gjpqy");  // above the page, its cell reaches in
      s.CurrentX(20);
      s.CurrentY(h + 0.5f);
      s.Print("ÅÉ");  // below the page by less than a line
      s.CurrentX(20);
      s.CurrentY(h + 40);
      s.Print("below");  // far below
    };
    QImage drawnAll = page(dpi), drawnVisible = page(dpi);
    {
      QPainterSurface all(drawnAll, a4(dpi));
      all.setSkipOperationsOutsidePage(false);
      drawScene(all);
      QCOMPARE(all.skippedOperations(), 0);
    }
    int skipped = 0;
    {
      QPainterSurface visible(drawnVisible, a4(dpi));
      drawScene(visible);
      skipped = visible.skippedOperations();
    }
    QVERIFY2(skipped >= minSkipped, qPrintable(QString::number(skipped)));
    QVERIFY(drawnAll == drawnVisible);
  }

  void segmentsReachingFarOffThePageKeepTheirCourse_data() {
    // Ends beyond the engines' coordinate range: the visible part is drawn where the whole
    // segment passes (points in millimetres that must be inked), and one that passes beside
    // the page leaves it blank.
    QTest::addColumn<QLineF>("segment");
    QTest::addColumn<QList<QPointF>>("inkAt");
    QTest::newRow("horizontal") << QLineF(-1e30, 10, 1e30, 10) << QList<QPointF>{{5, 10}, {105, 10}, {205, 10}};
    QTest::newRow("diagonal") << QLineF(105 - 2e6, 148.5 - 2e6, 105 + 2e6, 148.5 + 2e6)
                              << QList<QPointF>{{105, 148.5}, {55, 98.5}, {155, 198.5}};
    QTest::newRow("shallow") << QLineF(-5e6, 100, 5e6, 200) << QList<QPointF>{{1, 150}, {105, 150}, {209, 150}};
    QTest::newRow("steep beside the page") << QLineF(-1e30, -42000, 1e30, 1e30) << QList<QPointF>{};
    QTest::newRow("a million millimetres below") << QLineF(-5e6, -4e6, 5e6, 6e6) << QList<QPointF>{};
  }

  void segmentsReachingFarOffThePageKeepTheirCourse() {
    QFETCH(QLineF, segment);
    QFETCH(QList<QPointF>, inkAt);
    constexpr int dpi = 50;
    QImage image = page(dpi);
    {
      QPainterSurface s(image, a4(dpi));
      s.DrawWidth(24);
      s.Line(static_cast<float>(segment.x1()), static_cast<float>(segment.y1()), static_cast<float>(segment.x2()),
             static_cast<float>(segment.y2()));
    }
    auto inkNear = [&](QPointF mm) {
      const int x = qRound(mm.x() / 25.4 * dpi), y = qRound(mm.y() / 25.4 * dpi);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (image.rect().contains(x + dx, y + dy) && qGray(image.pixel(x + dx, y + dy)) < 128) return true;
      return false;
    };
    for (const QPointF& mm : inkAt) QVERIFY2(inkNear(mm), qPrintable(QStringLiteral("%1 %2").arg(mm.x()).arg(mm.y())));
    if (inkAt.isEmpty()) {
      bool blank = true;
      for (int y = 0; y < image.height() && blank; ++y)
        for (int x = 0; x < image.width() && blank; ++x) blank = qGray(image.pixel(x, y)) > 192;
      QVERIFY(blank);
    }
  }
};

QTEST_MAIN(TestQPainterSurface)
#include "tst_QPainterSurface.moc"
