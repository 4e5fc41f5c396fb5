#pragma once
// The one place where a command that reads the rows of the grid (Save, the XML data sheet,
// the record sheet …) recounts them first, and asks before it leaves out rows that hold values.

#include <QString>

class QWidget;

namespace kelvora {

struct MeasurementRecord;
struct FilledDepth;
class UserPrompts;

// Recounts the record's rows. When rows after the empty row that ends the data still hold a
// depth or a resistivity, asks (Yes / No) whether to go on without them, naming that row and
// how many rows hold values from there on; the depth the form filled in by itself in the row
// after the data does not count. True to go on: nothing left out, or Yes. No is the default.
bool confirmRowsInUse(MeasurementRecord& record, UserPrompts& prompts, QWidget* parent, const QString& caption,
                      const FilledDepth& filled);

}  // namespace kelvora
