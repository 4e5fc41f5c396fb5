// The multi-page PDF document: pages appended in order, each of its own paper and
// orientation, written safely; checked with the poppler tools.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "render/PageTarget.h"

using namespace kelvora;

namespace {

// Runs a command-line tool and returns what it wrote to standard output. A tool that cannot be
// started, takes longer than 30 seconds, crashes or exits with a code other than 0 gives nullopt,
// so callers verify the result before they dereference it.
std::optional<QString> run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints a page's name in the middle of the page.
PageDrawer named(const std::string& name) {
  // The name is captured by value, because the drawer is called after named() has returned and its
  // argument may be gone.
  return [name](DrawingSurface& s, double widthMm, double heightMm) {
    s.FontSize(20);
    s.CurrentX(static_cast<float>(widthMm / 2));
    s.CurrentY(static_cast<float>(heightMm / 2));
    s.Print(name);
    s.Line(10, 10, static_cast<float>(widthMm - 10), static_cast<float>(heightMm - 10), std::nullopt, LineShape::Box);
  };
}

// A file that cannot be opened reads as empty, so a missing file fails a comparison with expected
// bytes just as a changed one does.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestPageTarget : public QObject {
  Q_OBJECT

 private slots:
  void appendsPagesOfTheirOwnPaperInOrder() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.pdf"));
    PdfDocument doc(300);
    QVERIFY(doc.appendPage(QPageSize(QPageSize::A4), false, named("chartpage")));
    QVERIFY(doc.appendPage(QPageSize(QPageSize::A4), true, named("sheetone")));
    QVERIFY(doc.appendPage(QPageSize(QPageSize::A3), false, named("large")));
    // This page goes through the PageOptions overload, to show that both overloads append to the
    // same page sequence.
    QVERIFY(doc.appendPage(PageOptions{QPageSize(QPageSize::A4), true, 300}, named("sheettwo")));
    QCOMPARE(doc.pageCount(), 4);
    const WriteResult w = doc.write(path.toStdString());
    QVERIFY2(w.ok, w.reason.c_str());

    // With a page range pdfinfo prints one "Page n size:" line for each page, which the loop below
    // needs; without it only a single size is given.
    const auto info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("4"), path});
    QVERIFY(info);
    QVERIFY2(info->contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))), qPrintable(*info));
    // A4 is 595.3 × 841.9 points and A3 841.9 × 1190.6; pdfinfo may round them.
    const QString a4p = QStringLiteral("59[56](\\.\\d+)? x 84[12](\\.\\d+)?");
    const QString a4l = QStringLiteral("84[12](\\.\\d+)? x 59[56](\\.\\d+)?");
    const QString a3p = QStringLiteral("84[12](\\.\\d+)? x 119[01](\\.\\d+)?");
    const QStringList sizes = {a4p, a4l, a3p, a4l};
    // For i = 1 the pattern asks for page 2 with about 842 x 595 pts, A4 turned. A3 upright shares
    // the 842 with it, so the second number tells them apart.
    for (int i = 0; i < 4; ++i)
      QVERIFY2(info->contains(QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+%2 pts").arg(i + 1).arg(sizes[i]))),
               qPrintable(*info));
    const QStringList names = {QStringLiteral("chartpage"), QStringLiteral("sheetone"), QStringLiteral("large"),
                               QStringLiteral("sheettwo")};
    // Each page is extracted alone, and "-" sends the text to standard output. Trimming drops the
    // form feed pdftotext puts after a page, so the exact comparison proves both the order and
    // that no other text is there.
    for (int i = 0; i < 4; ++i) {
      const auto text = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(i + 1), QStringLiteral("-l"),
                                                          QString::number(i + 1), path, QStringLiteral("-")});
      QVERIFY(text);
      QCOMPARE(text->trimmed(), names[i]);
    }
    // Finishing again gives the same document; nothing more can be appended.
    QVERIFY(doc.finish().has_value());
    QVERIFY(!doc.appendPage(QPageSize(QPageSize::A4), false, named("late")));
  }

  void refusesWhatItCannotWriteAndKeepsThePreviousFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.pdf"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();

    PdfDocument empty;
    QVERIFY(!empty.write(path.toStdString()).ok);
    PdfDocument badDpi(0);
    QVERIFY(!badDpi.appendPage(QPageSize(QPageSize::A4), true, named("x")));
    QVERIFY(!badDpi.write(path.toStdString()).ok);
    // The first page is accepted and the second, with an invalid default-constructed size, is
    // refused. The write must then fail as a whole: one refused page spoils the document instead
    // of being left out silently.
    PdfDocument badPaper;
    QVERIFY(badPaper.appendPage(QPageSize(QPageSize::A4), true, named("x")));
    QVERIFY(!badPaper.appendPage(QPageSize(), true, named("y")));
    QVERIFY(!badPaper.write(path.toStdString()).ok);
    // Three refused writes went to this path, so the old bytes show that none of them truncated or
    // replaced the file.
    QCOMPARE(readAll(path), QByteArray("previous"));

    PdfDocument good;
    QVERIFY(good.appendPage(QPageSize(QPageSize::A4), true, named("x")));
    // The parent folders do not exist, so a document that is itself valid fails on the file system
    // and has to give a reason.
    const WriteResult w = good.write(dir.filePath(QStringLiteral("no/such/folder.pdf")).toStdString());
    QVERIFY(!w.ok);
    QVERIFY(!w.reason.empty());
  }
};

QTEST_MAIN(TestPageTarget)
#include "tst_PageTarget.moc"
