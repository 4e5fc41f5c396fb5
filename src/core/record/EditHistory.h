#pragma once
// Undo and redo of what the main window edits: the header boxes, the water levels, the time
// labels and the grid. Each step keeps the whole edited content as it stood after the step
// (a few tens of kilobytes), so undo and redo are exact whatever the step did (typing, a row
// or column command, a block paste, a CSV read). The chart format, the layer table and the
// stratum link are edited elsewhere and are not part of a step.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/record/MeasurementRecord.h"

namespace kelvora {

// The part of the record that undo and redo restore.
struct EditedContent {
  std::string surveyName;
  std::string boringNo;
  float boringDepth = 0.0f;
  float collarElevation = 0.0f;
  std::string scaleText;
  float scaleDenominator = 0.0f;
  std::string testDate;
  std::string tester;
  std::string chartName;
  std::string notes;
  std::array<float, kRowCount> depths{};
  std::array<std::string, kGridColumns> timeLabels{};
  std::array<float, kGridColumns> waterLevels{};
  std::array<std::array<float, kGridColumns>, kRowCount> resistivity{};
  std::int16_t lastRow = -1;
  std::int16_t rowSpan = 14;

  bool operator==(const EditedContent&) const = default;
};

EditedContent editedContentOf(const MeasurementRecord& record);
void applyEditedContent(MeasurementRecord& record, const EditedContent& content);

class EditHistory {
 public:
  // Steps kept at most; the oldest are dropped beyond this.
  static constexpr std::size_t kMaxSteps = 200;

  // Starts again from the record as it is (New, Open): no step to undo or redo, and this
  // state counts as the saved one.
  void reset(const MeasurementRecord& record);

  // The record's current state is the saved one (after a successful save).
  void markSaved(const MeasurementRecord& record);

  // Ends a step: when the record's edited content differs from the state of the last step,
  // it becomes a new step (and whatever could be redone is dropped). Returns true when a step
  // was added.
  bool commit(const MeasurementRecord& record);

  // Takes the last state as the record stands now without making a step (the window stored
  // the values it shows back after an undo).
  void resync(const MeasurementRecord& record);

  bool canUndo() const { return position_ > 0; }
  bool canRedo() const { return position_ + 1 < states_.size(); }

  // Undo and redo first commit what was typed since the last step, then restore the content
  // of the step before (after) and set `modified`: false exactly when the record is back at
  // its saved state. Return false when there is nothing to undo (redo).
  bool undo(MeasurementRecord& record);
  bool redo(MeasurementRecord& record);

 private:
  void restore(MeasurementRecord& record);

  std::vector<EditedContent> states_;  // states_[position_] is the current state
  std::size_t position_ = 0;
  // The saved state's content and the rest of the record at that moment (what `modified`
  // compares against after an undo or redo).
  MeasurementRecord saved_;
  bool savedKnown_ = false;
};

}  // namespace kelvora
