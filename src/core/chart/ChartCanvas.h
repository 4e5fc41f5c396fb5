#pragma once
// Page units of the chart drawing: positions in millimetres on the printed page with y
// growing upward from the plot bottom, font sizes in points on the printed page. Every
// position and size passes through here, which multiplies by the page scale and negates y
// before it reaches the surface; pen widths are device pixels and are not scaled.
//
// Text placement: "centred on (x, y)" puts the text's left at x·s − width/2 and its top at
// −y·s − height/2 on the surface, with width and height measured by the surface in the
// current font; "top at y" puts its top at −y·s; "right-aligned at x" its left at x·s − width.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/draw/DrawingSurface.h"
#include "core/draw/PaperText.h"

namespace kelvora {

class ChartCanvas {
 public:
  // The surface is in its drawing units already; its longer side is the paper's.
  ChartCanvas(DrawingSurface& surface, float pageScale);

  DrawingSurface& surface() { return s_; }
  float scale() const { return k_; }
  // The paper's longer side in page millimetres (that of the largest paper for a surface
  // without a size).
  float paperMm() const { return paperMm_; }

  void line(float x1, float y1, float x2, float y2, std::optional<Rgb> color = std::nullopt) {
    s_.Line(x1 * k_, -y1 * k_, x2 * k_, -y2 * k_, color);
  }
  void lineFromPen(float x2, float y2, std::optional<Rgb> color = std::nullopt) {
    s_.LineFromPen(x2 * k_, -y2 * k_, color);
  }
  void box(float x1, float y1, float x2, float y2, std::optional<Rgb> color = std::nullopt) {
    s_.Line(x1 * k_, -y1 * k_, x2 * k_, -y2 * k_, color, LineShape::Box);
  }
  void fillBox(float x1, float y1, float x2, float y2, Rgb color) {
    s_.Line(x1 * k_, -y1 * k_, x2 * k_, -y2 * k_, color, LineShape::FilledBox);
  }

  void font(std::string_view name) { s_.FontName(name); }
  void size(float pt) { s_.FontSize(pt * k_); }
  void font(std::string_view name, float pt) {
    font(name);
    size(pt);
  }
  void width(int px) { s_.DrawWidth(px); }
  void style(int drawStyle) { s_.DrawStyle(drawStyle); }
  void color(Rgb c) { s_.ForeColor(c); }

  // The part of a user's text (a name, a title, a label) that can reach the paper, as
  // textOnPaper cuts it, with smallestPt the smallest size in points it is printed at on the
  // page; a text that wraps onto at most `lines` lines (the notes box) may run that many times
  // the paper's side. Every user text of the chart passes through here before it is measured
  // or drawn.
  std::string_view onPaper(std::string_view text, float smallestPt, int lines = 1);

  // Extent of a text in page millimetres in the current font.
  float widthMm(std::string_view text) const { return s_.TextWidth(text) / k_; }
  float heightMm(std::string_view text) const { return s_.TextHeight(text) / k_; }

  // Text with its top-left corner at (x, top).
  void printAt(float x, float top, std::string_view text, bool continuing = false) {
    s_.CurrentX(x * k_);
    s_.CurrentY(-top * k_);
    s_.Print(text, continuing);
  }
  // Centred on (x, y), vertically with the height of heightOf (the text itself when empty).
  void printCentred(float x, float y, std::string_view text, std::string_view heightOf = {}) {
    const float h = s_.TextHeight(heightOf.empty() ? text : heightOf);
    at(x * k_ - s_.TextWidth(text) / 2, -y * k_ - h / 2, text);
  }
  // Centred horizontally on x with its top at `top`.
  void printCentredTop(float x, float top, std::string_view text) {
    at(x * k_ - s_.TextWidth(text) / 2, -top * k_, text);
  }
  // Centred horizontally on x with its bottom at `bottom`.
  void printCentredBottom(float x, float bottom, std::string_view text) {
    at(x * k_ - s_.TextWidth(text) / 2, -bottom * k_ - s_.TextHeight(text), text);
  }
  // Right-aligned at x with its top at `top`.
  void printRightTop(float x, float top, std::string_view text) { at(x * k_ - s_.TextWidth(text), -top * k_, text); }
  // Right-aligned at x, centred vertically on y with the height of heightOf.
  void printRightCentred(float x, float y, std::string_view text, std::string_view heightOf) {
    at(x * k_ - s_.TextWidth(text), -y * k_ - s_.TextHeight(heightOf) / 2, text);
  }

 private:
  void at(float surfaceX, float surfaceY, std::string_view text) {
    s_.CurrentX(surfaceX);
    s_.CurrentY(surfaceY);
    s_.Print(text);
  }

  DrawingSurface& s_;
  float k_;
  float paperMm_;  // the paper's longer side in page millimetres
};


}  // namespace kelvora
