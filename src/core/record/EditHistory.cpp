/*
 * Keeps snapshots of the edited content in states_, with position_ marking the current one. undo()
 * and redo() first commit pending edits, then move position_ and copy that snapshot into the
 * record. An edit made after an undo therefore drops the redo states, and redo() returns false.
 * saved_ serves only to work out the modified flag.
 */
#include "core/record/EditHistory.h"

namespace kelvora {

EditedContent editedContentOf(const MeasurementRecord& r) {
  EditedContent c;
  c.surveyName = r.surveyName;
  c.boringNo = r.boringNo;
  c.boringDepth = r.boringDepth;
  c.collarElevation = r.collarElevation;
  c.scaleText = r.scaleText;
  c.scaleDenominator = r.scaleDenominator;
  c.testDate = r.testDate;
  c.tester = r.tester;
  c.chartName = r.chartName;
  c.notes = r.notes;
  c.depths = r.depths;
  c.timeLabels = r.timeLabels;
  c.waterLevels = r.waterLevels;
  c.resistivity = r.resistivity;
  c.lastRow = r.lastRow;
  c.rowSpan = r.rowSpan;
  return c;
}

// Must cover the same fields as editedContentOf(); one left out here would not come back on undo.
void applyEditedContent(MeasurementRecord& r, const EditedContent& c) {
  r.surveyName = c.surveyName;
  r.boringNo = c.boringNo;
  r.boringDepth = c.boringDepth;
  r.collarElevation = c.collarElevation;
  r.scaleText = c.scaleText;
  r.scaleDenominator = c.scaleDenominator;
  r.testDate = c.testDate;
  r.tester = c.tester;
  r.chartName = c.chartName;
  r.notes = c.notes;
  r.depths = c.depths;
  r.timeLabels = c.timeLabels;
  r.waterLevels = c.waterLevels;
  r.resistivity = c.resistivity;
  r.lastRow = c.lastRow;
  r.rowSpan = c.rowSpan;
}

void EditHistory::reset(const MeasurementRecord& record) {
  states_.assign(1, editedContentOf(record));
  position_ = 0;
  markSaved(record);
}

void EditHistory::markSaved(const MeasurementRecord& record) {
  saved_ = record;
  savedKnown_ = true;
}

bool EditHistory::commit(const MeasurementRecord& record) {
  EditedContent now = editedContentOf(record);
  if (states_.empty()) {
    states_.push_back(std::move(now));
    position_ = 0;
    return false;
  }
  if (now == states_[position_]) return false;
  // Drops the states after the current one: with five states and position_ 2, three stay and the
  // new one gets index 3.
  states_.resize(position_ + 1);
  states_.push_back(std::move(now));
  // 200 steps need 201 states, so the 202nd pushes out the oldest; one erase is enough because
  // each call adds at most one.
  if (states_.size() > kMaxSteps + 1) states_.erase(states_.begin());
  position_ = states_.size() - 1;
  return true;
}

void EditHistory::resync(const MeasurementRecord& record) {
  if (states_.empty()) {
    commit(record);
    return;
  }
  states_[position_] = editedContentOf(record);
}

void EditHistory::restore(MeasurementRecord& record) {
  applyEditedContent(record, states_[position_]);
  // Snapshots lack the format and stratum link, so a record whose edits are all undone still
  // counts as modified when either differs from saved_.
  record.modified = !savedKnown_ || !(states_[position_] == editedContentOf(saved_)) ||
                    !(record.format == saved_.format) || record.stratumFilePath != saved_.stratumFilePath;
}

bool EditHistory::undo(MeasurementRecord& record) {
  commit(record);
  if (!canUndo()) return false;
  --position_;
  restore(record);
  return true;
}

bool EditHistory::redo(MeasurementRecord& record) {
  commit(record);
  if (!canRedo()) return false;
  ++position_;
  restore(record);
  return true;
}

}  // namespace kelvora
