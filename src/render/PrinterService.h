#pragma once
// The printer service: the installed printers, the program's printer choice applied to a
// QPrinter, and the Windows paper codes the settings file keeps.

#include <QPageSize>
#include <QSizeF>
#include <QStringList>
#include <optional>

#include "core/record/AppSettings.h"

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

// Device names of the installed printers, in the system's order.
QStringList installedPrinterNames();
// The system's default printer; empty when there is none.
QString defaultPrinterName();
bool anyPrinterInstalled();

// Makes the chosen printer current on `printer` (the one named printerName when it is
// installed, otherwise the system default) and sets the paper code, bin code, copies and
// orientation of the choice; a code the printer cannot take is skipped. False when no printer is installed.
bool applyPrinterChoiceTo(QPrinter& printer, const AppSettings& settings);

// The paper of the printer choice: its size in millimetres, turned for landscape. With no
// printer installed, the choice's own paper code and orientation (A4 portrait by default).
QSizeF chosenPaperSizeMm(const AppSettings& settings);

// The paper and orientation of the choice as a page size and a landscape flag.
QPageSize chosenPageSize(const AppSettings& settings);
inline bool choiceIsLandscape(const AppSettings& settings) { return settings.orientation == 2; }

}  // namespace kelvora
