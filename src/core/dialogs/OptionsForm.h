#pragma once
// The boxes of the options dialog (オプション設定) as texts: what each box shows of a pending
// copy, what ＯＫ collects from them, the rewriting of a box that is left, and the one value
// ＯＫ refuses.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/record/PendingOptions.h"

namespace kelvora {

inline constexpr int kOptionTitleBoxes = 10;   // TxbTousui(0..9), page タイトル等
inline constexpr int kOptionNumberBoxes = 4;   // TxbKenso(0..3): thin, thick, criterion, factor
inline constexpr int kFactorBox = 3;           // TxbKenso(3), the conversion factor

// TxbTousui(i) edits: 0 起動時図名, 1 地層区分タイトル, 2 孔内水位タイトル, 3..5 図種別タイトル,
// 6 判定タイトル, 7 深度単位, 8 比抵抗単位, 9 水位なし時表示. i outside 0..9 gives field 0.
std::string& optionTitle(PendingOptions& p, int i);
const std::string& optionTitle(const PendingOptions& p, int i);

struct OptionTexts {
  std::array<std::string, kOptionTitleBoxes> titles;    // TxbTousui(0..9)
  std::array<std::string, kOptionNumberBoxes> numbers;  // TxbKenso(0..3)
};

// The texts shown for p: the titles as they are, the widths under "0", the criterion in per
// cent under "0" (0.95 shows "95"), the factor in its shortest form ("10").
OptionTexts optionTexts(const PendingOptions& p);

// ＯＫ collects the boxes into p: the titles as typed; each width the leading number of its box
// rounded to a whole number; the criterion the leading number ÷ 100; the factor the leading
// number (0 when a box does not begin with one; full-width digits read as half-width). The
// colours of p are left as they are.
void collectOptionTexts(const OptionTexts& texts, PendingOptions& p);

// The text of TxbKenso(i) after it is left: a number under "0" for the widths and the
// criterion (i 0..2); any other text, and the factor box, as typed.
std::string optionNumberOnLeaving(int i, std::string_view text);

// Whether the number TxbKenso(i) begins with lies outside what its field holds: a 16-bit whole
// number for the widths (i 0, 1), single precision for the criterion once divided by 100 (i 2).
// Such a number is not taken: the box shows again what it held before it was typed over. (The
// factor, i 3, is refused by ＯＫ.)
bool optionNumberOutOfRange(int i, std::string_view text);

// The caption beside the factor: "( " + unit + " → Ω･ｍ )".
std::string conversionCaption(std::string_view unit);

// The colour a chosen judgement colour is kept as: the settings file reads a colour of 0 as
// missing and rebuilds it from its old components, so black is kept as the black next to it,
// red 0, green 0, blue 1, which the file keeps; every other colour as chosen.
std::int32_t storableJudgementColor(std::int32_t rgb);

// A factor the chart and the data sheet cannot use: 0 (also an empty box or one that does not
// begin with a number) or one outside the single-precision range.
bool conversionFactorRefused(float factor);

}  // namespace kelvora
