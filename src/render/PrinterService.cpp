/*
 * Translates the kept paper and bin codes to and from Qt's page sizes and sources, describes
 * installed printers, and loads the current printer's values into a QPrinter. One table serves
 * both directions of the paper lookup. Printer queries go to QPrinterInfo on each call, so no
 * printer state is held here. preparePrintJob turns the codes into job settings, and
 * currentPaperSizeMm runs it on a temporary QPrinter to learn the resulting sheet.
 */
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

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::optional<QPageSize> pageSizeForPaperCode(int code) {
  for (const auto& p : kPapers)
    if (p.code == code) return QPageSize(p.id);
  return std::nullopt;
}

// Matches on the Qt id alone, so a size whose id is not in the table gives 0 whatever its
// dimensions. Code 10 does not survive a round trip: it reads as A4, which comes back as 9.
int paperCodeForPageSize(const QPageSize& size) {
  for (const auto& p : kPapers)
    if (p.code != 2 && p.code != 10 && p.id == size.id()) return p.code;
  return 0;
}

std::optional<int> paperSourceForBinCode(int code) {
  // Code 1 becomes OnlyOne and code 7 lands six places on, at Auto. Codes 12 and 13 fall through
  // to nothing, which is why 14 needs its own line.
  if (code >= 1 && code <= 11) return QPrinter::OnlyOne + (code - 1);  // Qt keeps the Windows order
  if (code == 14) return QPrinter::Cassette;
  return std::nullopt;
}

std::vector<std::string> QtPrintSystem::printerNames() const {
  std::vector<std::string> names;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
  return names;
}

std::string QtPrintSystem::defaultPrinterName() const {
  // A print system may have printers and no default among them; the first one then serves,
  // as it does for a user who has only ever installed one.
  QString name = QPrinterInfo::defaultPrinterName();
  if (name.isEmpty()) {
    // With no printer installed the list is empty too, and the result is an empty name.
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (!names.isEmpty()) name = names.first();
  }
  return name.toStdString();
}

std::optional<InstalledPrinter> QtPrintSystem::printer(const std::string& deviceName) const {
  const QPrinterInfo info = QPrinterInfo::printerInfo(qs(deviceName));
  if (info.isNull() || info.printerName().toStdString() != deviceName) return std::nullopt;
  InstalledPrinter p;
  p.deviceName = deviceName;
  p.driverName = info.makeAndModel().toStdString();
  p.port = info.location().toStdString();
  p.paperSize = paperCodeForPageSize(info.defaultPageSize());
  p.paperBin = 7;
  p.copies = 1;
  p.orientation = 1;
  return p;
}

bool QtPrintSystem::acceptsPaper(const std::string& deviceName, int paperCode) const {
  const auto size = pageSizeForPaperCode(paperCode);
  // An unknown code is refused before the printer is asked, so a printer that lists no sizes still
  // accepts only papers from the table.
  if (!size) return false;
  const QPrinterInfo info = QPrinterInfo::printerInfo(qs(deviceName));
  if (info.isNull()) return false;
  const QList<QPageSize> supported = info.supportedPageSizes();
  if (supported.isEmpty()) return true;
  // The same paper may be listed under another id, so equal dimensions count as a match as well.
  for (const QPageSize& s : supported)
    if (s.id() == size->id() || s.isEquivalentTo(*size)) return true;
  return false;
}

bool QtPrintSystem::acceptsBin(const std::string&, int) const { return true; }

QStringList installedPrinterNames() { return QPrinterInfo::availablePrinterNames(); }

bool anyPrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool preparePrintJob(QPrinter& printer, const CurrentPrinter& current) {
  if (!current.available()) return false;
  // The device is chosen first so that the settings below are applied to it.
  printer.setPrinterName(qs(current.deviceName()));
  if (const auto size = pageSizeForPaperCode(current.paperSize())) printer.setPageSize(*size);
  // A source the printer does not have is left to its driver, which keeps its own.
  if (const auto source = paperSourceForBinCode(current.paperBin()))
    printer.setPaperSource(static_cast<QPrinter::PaperSource>(*source));
  printer.setCopyCount(current.copies());
  printer.setPageOrientation(currentIsLandscape(current) ? QPageLayout::Landscape : QPageLayout::Portrait);
  return true;
}

QPageSize currentPageSize(const CurrentPrinter& current) {
  return pageSizeForPaperCode(current.paperSize()).value_or(QPageSize(QPageSize::A4));
}

QSizeF currentPaperSizeMm(const CurrentPrinter& current) {
  if (current.available()) {
    QPrinter printer(QPrinter::HighResolution);
    // The full rectangle already follows the orientation set on the job, so it must not be
    // transposed again.
    if (preparePrintJob(printer, current)) return printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
  }
  const QSizeF s = currentPageSize(current).size(QPageSize::Millimeter);
  // A4 in landscape turns from 210 x 297 into 297 x 210.
  return currentIsLandscape(current) ? s.transposed() : s;
}

}  // namespace kelvora
