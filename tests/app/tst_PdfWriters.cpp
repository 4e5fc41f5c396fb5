// The two ways a PDF document is written: by the program's own writer with the page faces
// read from their files, and by Qt's PDF writer when a text needs a face or a character
// those files lack. The sample survey's chart must look the same either way, and a document
// handed over to the painter midway keeps every page and text drawn before.

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "core/AppState.h"
#include "core/chart/ChartPages.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "render/PageTarget.h"
#include "support/PrintScheduler.h"

using namespace kelvora;
using test::runTool;

namespace {

const char* const kNoGlyph = "\U0001F600";  // no page face draws it

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  return path;
}

// A page of the PDF file in grey as pdftoppm draws it.
QImage renderPage(const QTemporaryDir& dir, const QString& pdf, int page, int dpi) {
  const QString prefix = dir.filePath(QStringLiteral("page-%1-%2").arg(QFileInfo(pdf).baseName()).arg(page));
  const QString n = QString::number(page);
  if (!runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                            QStringLiteral("-png"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                            QStringLiteral("-singlefile"), pdf, prefix}))
    return {};
  return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

QString pageText(const QString& pdf, int page) {
  const QString n = QString::number(page);
  return runTool(QStringLiteral("pdftotext"),
                 {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")})
      .value_or(QString());
}

void printAt(DrawingSurface& s, float xMm, float yMm, const std::string& face, const std::string& text) {
  s.FontName(face);
  s.FontSize(14);
  s.CurrentX(xMm);
  s.CurrentY(yMm);
  s.Print(text);
}

}  // namespace

class TestPdfWriters : public QObject {
  Q_OBJECT

 private slots:
  void sampleChartLooksTheSameFromEitherWriter() {
    AppState state;
    startUp(state, "");
    state.record.clearRecordForLoad();
    QCOMPARE(readMeasurementFile(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX", state.record).stop, ReadStop::None);
    state.record.recountRows();
    state.record.scaleDenominator =
        scaleDenominatorOf(state.record.scaleText.empty() ? std::string_view("1/200") : state.record.scaleText);
    const PageOptions portrait;  // A4 at 600 dpi, as the delivery's chart pages
    const PageSpec spec = pageSpecOf(portrait);

    PdfDocument own(portrait.dpi);
    const auto ownPages = appendChartSectionPages(own.pages(), state.record, state.settings, spec);
    QVERIFY(ownPages && *ownPages >= 1);
    QVERIFY2(!own.drawnByPainter(), "the sample's chart needs only the page faces");
    // The same chart, then a page the page faces cannot draw: the whole document goes to the
    // painter, the chart pages drawn again through it.
    PdfDocument painted(portrait.dpi);
    QCOMPARE(appendChartSectionPages(painted.pages(), state.record, state.settings, spec), ownPages);
    QVERIFY(painted.appendPage(portrait,
                               [](DrawingSurface& s, double, double) { printAt(s, 20, 20, kFontPGothic, kNoGlyph); }));
    QVERIFY(painted.drawnByPainter());

    QTemporaryDir dir;
    const QString ownPath = writeFile(dir, QStringLiteral("own.pdf"), *own.finish());
    const QString paintedPath = writeFile(dir, QStringLiteral("painted.pdf"), *painted.finish());
    QVERIFY(!ownPath.isEmpty() && !paintedPath.isEmpty());
    const int dpi = 100;
    for (int page = 1; page <= *ownPages; ++page) {
      const QImage a = renderPage(dir, ownPath, page, dpi), b = renderPage(dir, paintedPath, page, dpi);
      QVERIFY(!a.isNull() && !b.isNull());
      QCOMPARE(a.size(), b.size());
      // The pictures differ only in the smoothing of edges: few pixels by more than a fifth of
      // the grey scale. A chart that is blank, shifted or missing parts differs in far more.
      qint64 inked = 0, differing = 0;
      for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
          inked += pa[x] < 128;
          differing += std::abs(pa[x] - pb[x]) > 51;
        }
      }
      const double total = static_cast<double>(a.width()) * a.height();
      QVERIFY2(inked > total / 100, qPrintable(QStringLiteral("page %1 holds hardly any ink").arg(page)));
      QVERIFY2(differing < total / 100 && differing < inked / 5,
               qPrintable(QStringLiteral("page %1: %2 of %3 pixels differ, %4 inked")
                              .arg(page)
                              .arg(differing)
                              .arg(total)
                              .arg(inked)));
    }
    // The texts of the chart read the same from both, but that Qt's writer gives one character
    // back for the characters a face draws with one glyph: the caption's "･" comes back as "·".
    const QString ownText = pageText(ownPath, 1).simplified();
    QVERIFY2(ownText.contains(QStringLiteral("比抵抗値変化量(kΩ･cm)")), qPrintable(ownText));
    QCOMPARE(pageText(paintedPath, 1).simplified().replace(QChar(0xB7), QChar(0xFF65)), ownText);
  }

  void textThePageFacesCannotDrawHandsTheDocumentToThePainter_data() {
    QTest::addColumn<int>("missingOnPage");  // 0: none
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing missing") << 0 << QString() << QString();
    QTest::newRow("a character no face has, on the third page") << 3 << QString::fromUtf8(kFontPGothic)
                                                                 << QString::fromUtf8(kNoGlyph);
    QTest::newRow("a face not installed, on the first page")
        << 1 << QStringLiteral("No Such Face") << QStringLiteral("Missing");
    QTest::newRow("a character no face has, on the last page") << 4 << QString::fromUtf8(kFontMincho)
                                                               << QString::fromUtf8(kNoGlyph);
  }

  void textThePageFacesCannotDrawHandsTheDocumentToThePainter() {
    QFETCH(int, missingOnPage);
    QFETCH(QString, face);
    QFETCH(QString, text);
    const std::string title = "地下水検層 試験孔Ｎｏ．１";
    const std::vector<std::string> words = {"一頁目 first", "二頁目 second", "三頁目 third", "四頁目 fourth"};
    PdfDocument doc(300);
    doc.setTitle(title);
    for (int i = 0; i < 4; ++i) {
      const bool landscape = i % 2 == 1;
      QVERIFY(doc.appendPage(QPageSize(QPageSize::A4), landscape, [&](DrawingSurface& s, double w, double h) {
        s.Line(10, 10, static_cast<float>(w - 10), static_cast<float>(h - 10), std::nullopt, LineShape::Box);
        printAt(s, 30, 30, kFontPGothic, words[static_cast<std::size_t>(i)]);
        if (i + 1 == missingOnPage) printAt(s, 30, 60, face.toStdString(), text.toStdString());
      }));
      QCOMPARE(doc.drawnByPainter(), missingOnPage > 0 && i + 1 >= missingOnPage);
    }
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("doc.pdf"), doc.finish().value_or(QByteArray()));
    const auto info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                          QStringLiteral("-l"), QStringLiteral("4"), path});
    QVERIFY(info);
    QVERIFY2(info->contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))), qPrintable(*info));
    QVERIFY2(info->contains(QRegularExpression(QStringLiteral("Title:\\s+%1\\n").arg(QString::fromStdString(title)))),
             qPrintable(*info));
    const QString portrait = QStringLiteral("59[56](\\.\\d+)? x 84[12](\\.\\d+)?");
    const QString landscape = QStringLiteral("84[12](\\.\\d+)? x 59[56](\\.\\d+)?");
    for (int i = 0; i < 4; ++i) {
      QVERIFY2(info->contains(QRegularExpression(
                   QStringLiteral("Page\\s+%1 size:\\s+%2 pts").arg(i + 1).arg(i % 2 ? landscape : portrait))),
               qPrintable(*info));
      const QString got = pageText(path, i + 1).simplified();
      QVERIFY2(got.contains(QString::fromStdString(words[static_cast<std::size_t>(i)])), qPrintable(got));
      if (i + 1 == missingOnPage && text.at(0).isLetter()) QVERIFY2(got.contains(text), qPrintable(got));
    }
  }
};

QTEST_MAIN(TestPdfWriters)
#include "tst_PdfWriters.moc"
