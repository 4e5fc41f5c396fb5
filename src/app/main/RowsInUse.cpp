/*
 * Guards commands that read the grid's rows, letting them go on only if no filled row is left out
 * or the user agrees.
 */
#include "app/main/RowsInUse.h"

#include "app/UserPrompts.h"
#include "app/main/Messages.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {

bool confirmRowsInUse(MeasurementRecord& record, UserPrompts& prompts, QWidget* parent, const QString& caption,
                      const FilledDepth& filled) {
  // The recount comes first because the check relies on it; it stays in the record even after a
  // No.
  record.recountRows();
  const RowsLeftOut out = rowsLeftOut(record, filled);
  if (out.count == 0) return true;
  const QString text = messages::rowsLeftOutQuestion(out.firstRow, out.count, QString::fromStdString(record.timeLabels[0]),
                                                     QString::fromStdString(record.timeLabels[3]));
  return prompts.askYesNoDefaultNo(parent, caption, text, PromptIcon::Warning);
}

}  // namespace kelvora
