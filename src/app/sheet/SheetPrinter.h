#pragma once
// The printer as the record-sheet window sees it: whether one is installed, its name and
// paper, and one sheet page printed as one job. The system's printer is the one used; tests
// put a recording one in its place.

#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "core/AppState.h"
#include "render/SheetPrinting.h"

namespace kelvora {

class SheetPrinter {
 public:
  virtual ~SheetPrinter() = default;

  // The paper of the current printer; nothing when no printer is installed.
  virtual std::optional<PrinterPaper> paper() const = 0;
  // The current printer's whole paper in millimetres, turned for landscape.
  virtual QSizeF paperSizeMm() const = 0;
  // The current printer's device name, for messages.
  virtual QString name() const = 0;
  // Prints page `page` (1-based) of the sheet as one job. False when the job could not start.
  virtual bool printPage(MeasurementRecord& record, const AppSettings& settings, int page, const QString& jobTitle) = 0;
};

// The current printer of the run (state.printer), with its paper, bin, copies and orientation.
// The printer steps of start-up run first when they still wait.
std::unique_ptr<SheetPrinter> systemSheetPrinter(AppState& state);

}  // namespace kelvora
