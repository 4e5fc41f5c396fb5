#pragma once
// One drawn page written as a PDF, PNG or SVG file of a paper size at a resolution, with the
// page origin at the paper corner.

#include <QPageSize>
#include <functional>
#include <optional>
#include <string>

#include "core/draw/DrawingSurface.h"
#include "core/text/FileIO.h"

class QByteArray;

namespace kelvora {

enum class PageFileFormat { Pdf, Png, Svg };

// The format named by a path's extension (.pdf, .png, .svg in any letter case).
std::optional<PageFileFormat> pageFormatForPath(const std::string& path);

struct PageOptions {
  QPageSize paper{QPageSize::A4};
  bool landscape = false;
  int dpi = 600;  // device pixels per inch; pen widths are pixels at this resolution
};

// Width and height of the page in millimetres, turned for landscape.
QSizeF pageSizeMm(const PageOptions& page);

// Draws on a surface of the whole page in millimetre units; gets the page size in mm.
using PageDrawer = std::function<void(DrawingSurface& surface, double widthMm, double heightMm)>;

// The bytes of the page file, or nothing when the page could not be drawn (a resolution
// outside 1..2400 dpi, or an image too large to hold).
std::optional<QByteArray> renderPage(PageFileFormat format, const PageOptions& page, const PageDrawer& draw);

// Renders the page and writes it to path safely: a failure leaves any previous file.
WriteResult writePageFile(const std::string& path, PageFileFormat format, const PageOptions& page, const PageDrawer& draw);

}  // namespace kelvora
