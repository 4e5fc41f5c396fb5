#include "render/PrinterService.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace kelvora {

namespace {

struct PaperEntry {
  int code;
  QPageSize::PageSizeId id;
};

// Codes 2 and 10 (the small variants) read as their full-size sizes and are never written.
constexpr PaperEntry kPapers[] = {
    {1, QPageSize::Letter},   {2, QPageSize::Letter},    {3, QPageSize::Tabloid},  {4, QPageSize::Ledger},
    {5, QPageSize::Legal},    {6, QPageSize::Statement}, {7, QPageSize::Executive}, {8, QPageSize::A3},
    {9, QPageSize::A4},       {10, QPageSize::A4},       {11, QPageSize::A5},      {12, QPageSize::B4},
    {13, QPageSize::JisB5},   {14, QPageSize::Folio},    {15, QPageSize::Quarto},
};

}  // namespace

std::optional<QPageSize> pageSizeForPaperCode(int code) {
  for (const auto& p : kPapers)
    if (p.code == code) return QPageSize(p.id);
  return std::nullopt;
}

int paperCodeForPageSize(const QPageSize& size) {
  for (const auto& p : kPapers)
    if (p.code != 2 && p.code != 10 && p.id == size.id()) return p.code;
  return 0;
}

std::optional<int> paperSourceForBinCode(int code) {
  if (code >= 1 && code <= 11) return QPrinter::OnlyOne + (code - 1);  // Qt keeps the Windows order
  if (code == 14) return QPrinter::Cassette;
  return std::nullopt;
}

QStringList installedPrinterNames() { return QPrinterInfo::availablePrinterNames(); }

QString defaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

bool anyPrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool applyPrinterChoiceTo(QPrinter& printer, const AppSettings& settings) {
  const QStringList names = installedPrinterNames();
  if (names.isEmpty()) return false;
  const QString chosen = QString::fromStdString(settings.printerName);
  QString name = names.contains(chosen) ? chosen : defaultPrinterName();
  if (name.isEmpty()) name = names.first();
  printer.setPrinterName(name);
  if (const auto size = pageSizeForPaperCode(settings.paperSize)) printer.setPageSize(*size);
  // A source the printer does not have is left to its driver, which keeps its own.
  if (const auto source = paperSourceForBinCode(settings.paperBin))
    printer.setPaperSource(static_cast<QPrinter::PaperSource>(*source));
  if (settings.copies >= 1 && settings.copies <= 999) printer.setCopyCount(settings.copies);
  if (settings.orientation == 1 || settings.orientation == 2)
    printer.setPageOrientation(settings.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  return true;
}

QPageSize chosenPageSize(const AppSettings& settings) {
  return pageSizeForPaperCode(settings.paperSize).value_or(QPageSize(QPageSize::A4));
}

QSizeF chosenPaperSizeMm(const AppSettings& settings) {
  if (anyPrinterInstalled()) {
    QPrinter printer(QPrinter::HighResolution);
    if (applyPrinterChoiceTo(printer, settings))
      return printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
  }
  const QSizeF s = chosenPageSize(settings).size(QPageSize::Millimeter);
  return choiceIsLandscape(settings) ? s.transposed() : s;
}

}  // namespace kelvora
