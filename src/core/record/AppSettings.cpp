/*
 * Resets settings from the factory options table, then sets three fields directly here.
 */
#include "core/record/AppSettings.h"

#include "core/record/PendingOptions.h"

namespace kelvora {

void AppSettings::setFactoryDefaults() {
  applyOptionSettings(factoryOptions(), *this);
  titleOnTop = 1;
  autoJudge = 1;
  flowDirectionAnalysis = 0;
}

}  // namespace kelvora
