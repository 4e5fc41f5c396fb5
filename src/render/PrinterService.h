#pragma once
// The printer service over Qt's printer information (CUPS on Linux): the installed printers
// with their own values, the current printer's values applied to a print job, and the
// Windows paper and bin codes the program keeps.

#include <QPageSize>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/printer/PrinterChoice.h"

class QPrinter;

namespace kelvora {

// The page size of a Windows paper code: 1 Letter, 2 Letter small (as Letter), 3 Tabloid,
// 4 Ledger, 5 Legal, 6 Statement, 7 Executive, 8 A3, 9 A4, 10 A4 small (as A4), 11 A5,
// 12 B4, 13 JIS B5, 14 Folio, 15 Quarto. Nothing for any other code.
std::optional<QPageSize> pageSizeForPaperCode(int code);

// The Windows paper code of a page size; 0 for a size without one.
int paperCodeForPageSize(const QPageSize& size);

// The paper source of a Windows bin code: 1 upper, 2 lower, 3 middle, 4 manual, 5 envelope,
// 6 envelope manual, 7 automatic, 8 tractor, 9 small format, 10 large format, 11 large
// capacity, 14 cassette. Nothing for any other code.
std::optional<int> paperSourceForBinCode(int code);  // a QPrinter::PaperSource value

// The system's printers as Qt sees them. A printer's own values are its default paper, the
// automatic bin (7; Qt does not tell the default bin), one copy and portrait; its driver name
// is its make and model, its port the location the print system gives. A paper is taken when
// it is among the printer's supported page sizes (any paper when the printer lists none);
// bins cannot be checked through Qt, so every bin is taken. When the system names no default
// printer, the first installed printer is the default.
class QtPrintSystem : public PrintSystem {
 public:
  std::vector<std::string> printerNames() const override;
  std::string defaultPrinterName() const override;
  std::optional<InstalledPrinter> printer(const std::string& deviceName) const override;
  bool acceptsPaper(const std::string& deviceName, int paperCode) const override;
  bool acceptsBin(const std::string& deviceName, int binCode) const override;
};

// Device names of the installed printers, in the system's order.
QStringList installedPrinterNames();
bool anyPrinterInstalled();

// Sets up a print job on the current printer: its device, paper (when the code names a
// page size), bin (when the code names a paper source), copies and orientation. False, with
// the job untouched, when there is no current printer.
bool preparePrintJob(QPrinter& printer, const CurrentPrinter& current);

// The paper of the current printer as a page size (A4 when its code names none) and whether
// it is turned to landscape.
QPageSize currentPageSize(const CurrentPrinter& current);
inline bool currentIsLandscape(const CurrentPrinter& current) { return current.orientation() == 2; }

// The whole paper of the current printer in millimetres, turned for landscape: as the
// printer's driver gives it, or, with no current printer, from its paper code and
// orientation (A4 portrait unless set otherwise).
QSizeF currentPaperSizeMm(const CurrentPrinter& current);

}  // namespace kelvora
