// The header of the chart: fixed labels and column titles, the survey's values, the chart
// name with the credit text, and the notes box.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/chart/ChartParts.h"
#include "core/draw/Utf8Chars.h"
#include "core/record/FixedTables.h"
#include "core/text/NumberText.h"

namespace kelvora {

namespace {

std::string joinChars(const std::vector<std::string_view>& chars, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to && i < chars.size(); ++i) s += chars[i];
  return s;
}

std::vector<std::string> textLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

void drawWaterLevelTitle(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const float h = ctx.plotHeight;
  c.font(kFontPMincho, 10.5f);
  // Split, it is printed at 9 points at the smallest.
  const std::string_view title = c.onPaper(ctx.settings.waterLevelTitle, 9.0f);
  if (c.widthMm(title) < 10.0f) {
    c.printCentred(25, h + 6.6f, title);
    return;
  }
  const auto chars = utf8Chars(title);
  const std::size_t n = (chars.size() + 1) / 2;
  const std::string first = joinChars(chars, 0, n);
  const std::string rest = joinChars(chars, n, chars.size());
  const float firstWidth = c.widthMm(first);
  float size = 10.5f;
  if (firstWidth < 10.0f) size = 0.9f * 10.5f * 10.0f / firstWidth;
  size = std::min(size, 9.0f);
  c.size(size);
  c.printCentred(25, h + 8.3f, first, title);
  c.printCentred(25, h + 5.0f, rest, title);
}

// The smallest size the fitting below can reach (it steps down from 5 by at most 0.5).
constexpr float kSmallestFittedPt = 4.5f;

// Lowers the font size from 10.5 by `step` while it is at least 5, until the text is
// narrower than limitMm.
void fitFontSize(ChartCanvas& c, std::string_view text, float step, float limitMm) {
  float size = 10.5f;
  c.size(size);
  while (c.widthMm(text) >= limitMm && size >= 5.0f) {
    size -= step;
    c.size(size);
  }
}

std::string waterLevelCell(const ChartContext& ctx) {
  const float level = ctx.record.waterLevels[0];
  if (level == noWaterLevel) return ctx.settings.noWaterLevelText;
  if (level < 0.0f) return "GL+ " + format(std::fabs(level), "0.00") + " ｍ";
  return "GL- " + format(level, "0.00") + " ｍ";
}

}  // namespace

void drawTitles(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const auto& y = ctx.frameY;
  const float h = ctx.plotHeight;
  const AppSettings& s = ctx.settings;
  c.font(kFontMincho, 10.5f);
  c.printCentred(10, y[5] + 3.75f, "調 査 名");
  c.printCentred(10, y[4] + 3.75f, "番　　号");
  c.printCentred(10, y[3] + 3.75f, "掘削深さ");
  c.printCentred(10, y[2] + 3.75f, "地 盤 高");
  c.printCentred(60, y[4] + 3.75f, "孔内水位");
  c.printCentred(60, y[3] + 3.75f, "試 験 日");
  c.printCentred(60, y[2] + 3.75f, "試 験 者");
  c.printCentred(10, h + 5.0f, c.onPaper(s.stratumTitle, 10.5f));
  c.printCentred(150, h + 7.0f, c.onPaper(s.judgementTitle, 10.5f));
  c.printCentred(85, h + 7.0f, c.onPaper(s.chartKindTitles[static_cast<std::size_t>(ctx.plotKind)], 10.5f));

  drawWaterLevelTitle(ctx);

  c.font(kFontPMincho, 9);
  c.printCentred(25, h + 2.0f, c.onPaper(s.depthUnitLabel, 9.0f));
  c.size(8);
  const char* minutes[] = {"30", "60", "120", "240"};
  for (int i = 0; i < 4; ++i) c.printCentred(142.5f + 5.0f * static_cast<float>(i), h + 2.0f, minutes[i]);
}

void drawHeaderValues(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const MeasurementRecord& r = ctx.record;
  const auto& y = ctx.frameY;
  c.font(kFontPGothic);

  const std::string_view surveyName = c.onPaper(r.surveyName, kSmallestFittedPt);
  fitFontSize(c, surveyName, 0.1f, 134.0f);
  c.printCentred(90, y[5] + 3.75f, surveyName);
  const std::string_view boringNo = c.onPaper(r.boringNo, kSmallestFittedPt);
  fitFontSize(c, boringNo, 0.5f, 74.0f);
  c.printCentred(35, y[4] + 3.75f, boringNo);

  c.size(10.5f);
  c.printRightCentred(45, y[3] + 3.75f, format(r.boringDepth, "0.00") + " ｍ", "Ａ");
  c.printRightCentred(45, y[2] + 3.75f, format(r.collarElevation, "0.00") + " ｍ", "Ａ");
  const std::string level = waterLevelCell(ctx);
  c.printRightCentred(95, y[4] + 3.75f, c.onPaper(level, 10.5f), "Ａ");
  c.printCentred(85, y[3] + 3.75f, c.onPaper(r.testDate, 10.5f), "Ａ");
  c.printCentred(85, y[2] + 3.75f, c.onPaper(r.tester, 10.5f), "Ａ");
}

void drawChartName(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const bool onTop = ctx.settings.titleOnTop != 0;
  c.font(kFontPGothic, 16);
  // A name of several lines grows upward above the frame and downward below the plot, so
  // that it never runs into the frame.
  auto lines = textLines(c.onPaper(ctx.record.chartName, 16.0f));
  // A break after the last line (typed at the end of the box) adds no line.
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  const float lineHeight = c.heightMm("Ａ");
  float top = onTop ? ctx.frameY[6] + 7.0f + lineHeight * static_cast<float>(lines.size() - 1) : -2.0f;
  for (const auto& line : lines) {
    if (!line.empty()) c.printCentredTop(80, top, line);
    top -= lineHeight;
  }

  c.size(9);
  c.printRightTop(155, onTop ? -1.0f : ctx.frameY[7] + 4.0f, c.onPaper(kCreditText, 9.0f));
}

void drawNotes(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  DrawingSurface& s = c.surface();
  const float k = c.scale();
  c.font(kFontGothic, 10);
  const float bottomLimit = ctx.frameY[2] + 3.5f;
  float top = ctx.frameY[5] - 1.0f;
  float x = 102.0f;
  // The box shows at most five lines.
  const auto chars = utf8Chars(c.onPaper(ctx.record.notes, 10.0f, 5));
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const bool lineBreak = chars[i] == "\r" || chars[i] == "\n";
    if (lineBreak) {
      // CR LF as the file holds it; a lone LF or CR (typed on another system) also ends a line.
      if (chars[i] == "\r" && i + 1 < chars.size() && chars[i + 1] == "\n") ++i;
      top -= 4.4f;
      x = 102.0f;
      continue;
    }
    if (x > 157.0f) {
      top -= 4.4f;
      x = 102.0f;
    }
    if (top < bottomLimit) break;
    s.CurrentX(x * k);
    s.CurrentY(-top * k);
    s.Print(chars[i], true);
    x = s.CurrentX() / k;
  }
}

}  // namespace kelvora
