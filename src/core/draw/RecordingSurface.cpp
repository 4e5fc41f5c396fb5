/*
 * Measures text by counting half and full ems per character, so a width depends on the text and
 * size alone.
 */
#include "core/draw/RecordingSurface.h"

#include "core/draw/Utf8Chars.h"

namespace kelvora {

// Zero, negative or NaN arguments fall back to defaults, so the stored sizes and resolution stay
// positive.
RecordingSurface::RecordingSurface(double widthMm, double heightMm, double pixelsPerInch)
    : widthMm_(widthMm > 0 ? widthMm : 1.0),
      heightMm_(heightMm > 0 ? heightMm : 1.0),
      pixelsPerInch_(pixelsPerInch > 0 ? pixelsPerInch : 600.0) {
  resetUnits();
}

double RecordingSurface::textWidthMm(std::string_view line, float sizePt) {
  double ems = 0;
  for (auto c : utf8Chars(line)) ems += isHalfWidth(codePointOf(c)) ? 0.5 : 1.0;
  return ems * emMm(sizePt);
}

TextExtentMm RecordingSurface::measureText(std::string_view line, const std::string&, float sizePt) const {
  return {textWidthMm(line, sizePt), emMm(sizePt)};
}

}  // namespace kelvora
