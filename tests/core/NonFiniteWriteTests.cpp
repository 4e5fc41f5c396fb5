// No writer writes a number a reader cannot take back: every number field of the record and
// the settings set to an infinity or NaN (what an overflowed computation or a stray value
// leaves) is written as the nearest finite value, and the files read back complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "core/AppState.h"
#include "core/exchange/ExchangeXml.h"
#include "core/record/MeasurementFile.h"
#include "core/record/SettingsFile.h"
#include "core/strata/StratumFile.h"
#include "core/strata/StratumLink.h"

namespace kelvora {
namespace {

void setEveryNumber(AppState& state, float v) {
  MeasurementRecord& r = state.record;
  r.boringDepth = r.collarElevation = r.scaleDenominator = v;
  r.depths.fill(v);
  r.waterLevels.fill(v);
  for (auto& row : r.resistivity) row.fill(v);
  r.format.depthRange = {v, v, v};
  for (auto& s : r.format.columnStyles) s.markerSize = v;
  r.format.conversionFactor = v;
  r.layerDepths.fill(v);
  for (auto& name : r.layerNames) name = "粘土";
  state.settings.recoveryCriterion = v;
  state.exchange.testInfo[4] = "0.040";
}

// A token "inf" or "nan" in any letter case, not inside a longer word ("Information").
bool holdsNonFinite(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"inf", "nan"}) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      const bool before = at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]));
      const bool after = at + 3 < text.size() && std::isalpha(static_cast<unsigned char>(text[at + 3]));
      if (!before && !after) return true;
    }
  }
  return false;
}

TEST(Writers, NeverWriteANonFiniteNumber) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const float v : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(v);
    test::TempFolder dir;
    AppState state;
    startUp(state, "");
    setEveryNumber(state, v);

    const std::string kvx = dir.file("x.KVX");
    ASSERT_TRUE(writeMeasurementFile(kvx, state.record).write.ok);
    EXPECT_FALSE(holdsNonFinite(test::readBytes(kvx)));
    MeasurementRecord back;
    back.clearRecordForLoad();
    EXPECT_TRUE(readMeasurementFile(kvx, back).complete);

    const std::string clm = dir.file("x.CLM");
    ASSERT_TRUE(writeStratumFile(clm, state.record).write.ok);
    EXPECT_FALSE(holdsNonFinite(test::readBytes(clm)));
    MeasurementRecord layers;
    EXPECT_EQ(readStratumFile(clm, layers).kind, StratumFileKind::Clm);
    EXPECT_TRUE(std::isfinite(layers.layerDepths[0]));

    const std::string ini = dir.file("KVRSET.INI");
    ASSERT_TRUE(writeSettings(ini, state.settings, state.record, true).write.ok);
    EXPECT_FALSE(holdsNonFinite(test::readBytes(ini)));
    AppState again;
    startUp(again, ini);
    EXPECT_TRUE(std::isfinite(again.settings.recoveryCriterion));
    EXPECT_TRUE(std::isfinite(again.record.format.conversionFactor));

    const std::string xml = dir.file("TS000001.XML");
    ASSERT_TRUE(writeExchangeXml(xml, state.record, state.exchange).write.ok);
    EXPECT_FALSE(holdsNonFinite(test::readBytes(xml)));
  }
}

}  // namespace
}  // namespace kelvora
