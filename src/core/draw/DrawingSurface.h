#pragma once
// The one drawing interface behind the printer page, the preview windows, the exports and
// the sample boxes. Its operations keep the names that the chart and sheet drawing rules are
// written in (ScaleMode, Line, Print, …), so every drawing step can be checked against its rule.
//
// Coordinates: x grows to the right, y downward, in the unit chosen with ScaleMode (or set
// with Scale / ScaleWidth / ScaleHeight); ScaleLeft and ScaleTop are the coordinates of the
// drawable area's left and top edges. Font sizes are points on the device whatever the unit;
// pen widths are device pixels (screen pixels, printer dots, export pixels).
//
// A subclass supplies the device: its drawable size in millimetres, its pixel density, the
// measuring of text, and the drawing of resolved operations (SurfaceOp), which carry both the
// coordinates as the caller gave them and the device position in millimetres from the
// drawable area's top-left corner.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

// A 24-bit colour as red + 256 × green + 65536 × blue.
using Rgb = std::int32_t;
inline constexpr Rgb kBlack = 0;

// The face names the drawing rules use; each surface maps them to installed faces.
inline constexpr const char* kFontPGothic = "ＭＳ Ｐゴシック";  // proportional gothic
inline constexpr const char* kFontGothic = "ＭＳ ゴシック";     // fixed-pitch gothic
inline constexpr const char* kFontMincho = "ＭＳ 明朝";         // fixed-pitch mincho
inline constexpr const char* kFontPMincho = "ＭＳ Ｐ明朝";      // proportional mincho

enum class LineShape { Segment, Box, FilledBox };

// Units of ScaleMode: 0 user (after Scale or a set width/height), 1 twips, 2 points,
// 3 pixels, 5 inches, 6 millimetres, 7 centimetres.
inline constexpr int kScaleUser = 0;
inline constexpr int kScaleTwips = 1;
inline constexpr int kScaleMillimetres = 6;

// One resolved drawing operation.
struct SurfaceOp {
  enum class Kind { Segment, Box, FilledBox, Text, Clear, EndPage };
  Kind kind = Kind::Segment;
  // Corners (or the text's top-left corner in x1, y1) as the caller gave them.
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The same points in device millimetres from the drawable area's top-left corner.
  double mmX1 = 0, mmY1 = 0, mmX2 = 0, mmY2 = 0;
  Rgb color = kBlack;
  int widthPx = 1;  // pen width, at least 1
  int style = 0;    // 0 solid, 1 dashed, 2 dotted
  std::string text;
  std::string fontName;
  float fontSizePt = 0;
};

// The dash pattern of a pen style (1 dashed, 2 dotted) in device pixels: on and off lengths
// that keep their length on paper whatever the resolution, and are at least as long as the
// pen is wide. Nothing for a solid pen.
struct DashPx {
  double on = 0, off = 0;
};
std::optional<DashPx> dashPattern(int style, double penPx, double pxPerMm);

// Cuts the segment to its part within the square −limit..limit on both axes. Holding each end
// within the limit on its own would turn a segment with an end far off the page onto another
// course, across the page where the segment itself passes beside it. False when no part is
// within.
bool cutSegmentToSquare(double& x1, double& y1, double& x2, double& y2, double limit);

// Extent of a text in device millimetres.
struct TextExtentMm {
  double width = 0;
  double height = 0;
};

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  // Chooses a unit (see the constants above) and puts the origin at the top-left corner;
  // ScaleWidth and ScaleHeight become the drawable size in that unit. Unknown modes are ignored.
  void ScaleMode(int mode);
  int ScaleMode() const { return scaleMode_; }
  void ScaleLeft(float v) { left_ = v; }
  float ScaleLeft() const { return left_; }
  void ScaleTop(float v) { top_ = v; }
  float ScaleTop() const { return top_; }
  // Setting a width or height makes a user unit spanning the drawable size (0 is ignored).
  void ScaleWidth(float v);
  float ScaleWidth() const { return width_; }
  void ScaleHeight(float v);
  float ScaleHeight() const { return height_; }
  // User coordinates of the top-left and bottom-right corners (equal corners are ignored).
  void Scale(float x1, float y1, float x2, float y2);

  void FontName(std::string_view name) { fontName_ = std::string(name); }
  const std::string& FontName() const { return fontName_; }
  // Points on the device; a size below 0.1 counts as 0.1.
  void FontSize(float sizePt) { fontSizePt_ = sizePt > 0.1f ? sizePt : 0.1f; }
  float FontSize() const { return fontSizePt_; }
  void ForeColor(Rgb color) { foreColor_ = color & 0xFFFFFF; }
  Rgb ForeColor() const { return foreColor_; }
  // Device pixels; below 1 counts as 1.
  void DrawWidth(int px) { drawWidth_ = px < 1 ? 1 : px; }
  int DrawWidth() const { return drawWidth_; }
  // 0 solid, 1 dashed, 2 dotted; other values draw solid.
  void DrawStyle(int style) { drawStyle_ = style; }
  int DrawStyle() const { return drawStyle_; }
  void CurrentX(float x) { penX_ = x; }
  float CurrentX() const { return penX_; }
  void CurrentY(float y) { penY_ = y; }
  float CurrentY() const { return penY_; }

  // A segment, a rectangle outline or a filled rectangle on the two points, in the colour
  // given or ForeColor; the pen ends at the second point.
  void Line(float x1, float y1, float x2, float y2, std::optional<Rgb> color = std::nullopt,
            LineShape shape = LineShape::Segment);
  // A segment from the pen to (x2, y2).
  void LineFromPen(float x2, float y2, std::optional<Rgb> color = std::nullopt);

  // Draws text with the top-left of its cell at the pen in the current font and ForeColor.
  // Continuing: the pen moves to the right end of the text on the same line. Ending: the pen
  // goes to the left edge one line lower. Text with line breaks prints its lines one below
  // the other from the same x.
  void Print(std::string_view text, bool continuing = false);
  // Extent of the text in the current font and unit (the widest line; all lines' height).
  float TextWidth(std::string_view text) const;
  float TextHeight(std::string_view text) const;

  // Clears the drawable area to its background; the pen goes to the top-left corner.
  void Cls();
  // Ends the page: on a printer it goes out as one print job.
  void EndDoc();

  // Device millimetres per user unit along x and y.
  double mmPerUnitX() const { return mmPerUnitX_; }
  double mmPerUnitY() const { return mmPerUnitY_; }

 protected:
  DrawingSurface() = default;
  // A copy keeps the units, font, pen and position (a recording copies its operations too).
  DrawingSurface(const DrawingSurface&) = default;
  DrawingSurface& operator=(const DrawingSurface&) = default;
  // Starts the unit system on the device: millimetres, origin at the top-left corner. A
  // subclass calls this once its device size is known.
  void resetUnits() { ScaleMode(kScaleMillimetres); }

  virtual double deviceWidthMm() const = 0;
  virtual double deviceHeightMm() const = 0;
  virtual double devicePixelsPerMm() const = 0;
  virtual TextExtentMm measureText(std::string_view line, const std::string& fontName, float sizePt) const = 0;
  // The height measureText gives the line; a surface whose line height does not depend on the
  // line's characters gives it without measuring them.
  virtual double lineHeight(std::string_view line, const std::string& fontName, float sizePt) const {
    return measureText(line, fontName, sizePt).height;
  }
  virtual void draw(const SurfaceOp& op) = 0;

 private:
  double unitMm(int mode) const;
  SurfaceOp resolved(SurfaceOp::Kind kind, float x1, float y1, float x2, float y2) const;
  double toMmX(float x) const { return (static_cast<double>(x) - left_) * mmPerUnitX_; }
  double toMmY(float y) const { return (static_cast<double>(y) - top_) * mmPerUnitY_; }

  int scaleMode_ = kScaleMillimetres;
  float left_ = 0, top_ = 0, width_ = 1, height_ = 1;
  double mmPerUnitX_ = 1, mmPerUnitY_ = 1;
  std::string fontName_ = kFontPGothic;
  float fontSizePt_ = 9;
  Rgb foreColor_ = kBlack;
  int drawWidth_ = 1;
  int drawStyle_ = 0;
  float penX_ = 0, penY_ = 0;
};

}  // namespace kelvora
