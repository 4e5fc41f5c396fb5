/*
 * Answers every query from the application state's printer at the moment of the call, and gives
 * each page its own QPrinter and so its own job.
 */
#include "app/sheet/SheetPrinter.h"

#include <QPrinter>

#include "render/PrinterService.h"

namespace kelvora {

namespace {

class SystemSheetPrinter : public SheetPrinter {
 public:
  explicit SystemSheetPrinter(const AppState& state) : state_(state) {}

  std::optional<PrinterPaper> paper() const override { return currentPrinterPaper(state_.printer); }

  QSizeF paperSizeMm() const override { return currentPaperSizeMm(state_.printer); }

  QString name() const override { return QString::fromStdString(state_.printer.deviceName()); }

  bool printPage(MeasurementRecord& record, const AppSettings& settings, int page, const QString& jobTitle) override {
    QPrinter printer(QPrinter::HighResolution);
    // A false here also ends DataSheet's run of pages.
    if (!preparePrintJob(printer, state_.printer)) return false;
    return printRecordSheetPageOn(printer, record, settings, page, jobTitle);
  }

 private:
  // Held by reference, so the state must outlive this object.
  const AppState& state_;
};

}  // namespace

std::unique_ptr<SheetPrinter> systemSheetPrinter(AppState& state) {
  // Comes first because DataSheet's constructor asks for the paper at once to size its page.
  ensurePrinterStartedUp(state);
  return std::make_unique<SystemSheetPrinter>(state);
}

}  // namespace kelvora
