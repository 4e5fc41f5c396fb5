#include "app/sheet/SheetPrinter.h"

#include <QPrinter>

#include "render/PrinterService.h"

namespace kelvora {

namespace {

class SystemSheetPrinter : public SheetPrinter {
 public:
  explicit SystemSheetPrinter(const AppState& state) : state_(state) {}

  std::optional<PrinterPaper> paper() const override { return currentPrinterPaper(state_.settings); }

  QSizeF paperSizeMm() const override { return chosenPaperSizeMm(state_.settings); }

  QString name() const override {
    QPrinter printer(QPrinter::HighResolution);
    return applyPrinterChoiceTo(printer, state_.settings) ? printer.printerName() : QString();
  }

  bool printPage(MeasurementRecord& record, const AppSettings& settings, int page, const QString& jobTitle) override {
    QPrinter printer(QPrinter::HighResolution);
    if (!applyPrinterChoiceTo(printer, settings)) return false;
    return printRecordSheetPageOn(printer, record, settings, page, jobTitle);
  }

 private:
  const AppState& state_;
};

}  // namespace

std::unique_ptr<SheetPrinter> systemSheetPrinter(const AppState& state) {
  return std::make_unique<SystemSheetPrinter>(state);
}

}  // namespace kelvora
