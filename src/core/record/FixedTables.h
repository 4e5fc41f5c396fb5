#pragma once
// The fixed tables of the program: filled once, never changed.

#include <array>
#include <cstdint>
#include <string_view>

namespace kelvora {

// Scale choices offered in the main window's scale box, in order.
inline constexpr std::array<std::string_view, 7> kScaleChoices = {"1/50", "1/100", "1/200", "1/250",
                                                                   "1/300", "1/400", "1/500"};

// Names offered for a column colour; the index is the colour number of the palette.
inline constexpr std::array<std::string_view, 15> kColorNames = {
    "00黒", "01青", "02緑", "03シアン", "04赤", "05マゼンタ", "06黄", "07白",
    "08灰", "09明るい青", "10明るい緑", "11明るいシアン", "12明るい赤", "13明るいマゼンタ", "14明るい黄"};

// The sixteen-colour palette as RGB values (red + 256 × green + 65536 × blue).
constexpr std::int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
inline constexpr std::array<std::int32_t, 16> kPalette = {
    rgb(0, 0, 0),     rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),   rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255), rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),   rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255)};

// The palette colour of a column's colour code, clamped to the palette.
constexpr std::int32_t paletteColor(int colorIndex) {
  return kPalette[static_cast<std::size_t>(colorIndex < 0 ? 0 : colorIndex > 15 ? 15 : colorIndex)];
}

inline constexpr std::array<std::string_view, 3> kLineStyleNames = {"0実線", "1破線", "2点線"};

// Flow classes 1..3 (index 0 holds nothing): latent, semi-determined, determined flow.
inline constexpr std::array<std::string_view, 4> kFlowClassNames = {"", "潜在流動", "準確定流動", "確定流動"};

// Captions of the record-sheet window's five buttons.
inline constexpr std::array<std::string_view, 5> kSheetButtonCaptions = {
    "前ページ(&B)", "次ページ(&N)", "表示頁印刷(&P)", "全頁印刷(&A)", "閉じる(&C)"};

// Time-column labels at start-up, columns 0..9.
inline constexpr std::array<std::string_view, 10> kDefaultTimeLabels = {
    "投入前", "投入直後", "5分後", "10分後", "15分後", "30分後", "60分後", "90分後", "120分後", "240分後"};

// Colour codes of time columns 0..9 at start-up.
inline constexpr std::array<std::int16_t, 10> kDefaultColumnColors = {0, 1, 3, 2, 6, 4, 9, 11, 10, 12};

// The fixed credit line shown in the main window and printed small on the chart and sheet.
inline constexpr std::string_view kCreditText = "Kelvora 地下水検層解析";

}  // namespace kelvora
