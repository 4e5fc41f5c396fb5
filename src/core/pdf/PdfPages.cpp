#include "core/pdf/PdfPages.h"

#include <array>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "core/draw/Utf8Chars.h"
#include "core/pdf/Flate.h"
#include "core/pdf/PageFonts.h"

namespace kelvora {

namespace {

using namespace std::string_view_literals;

constexpr double kPtPerMm = 72.0 / 25.4;
// As on the painter's surface: device coordinates are held within a million pixels, texts
// within 4000 pixels of height and pens within 1000 pixels of width, so that a value from a
// damaged file cannot make a reader of the document work for minutes.
constexpr double kMaxPx = 1.0e6;
constexpr double kMaxTextPx = 4000.0;
constexpr double kMaxPenPx = 1000.0;
constexpr double kMaxPageMm = 200 * 25.4;

// A number in the shortest fixed form with at most `decimals` decimals (0..4): "12.5", "-3",
// "0". Written digit by digit into a small buffer: a page description is mostly such
// numbers, two for every point of every curve.
// llround's rounding (half away from zero) without the call into the maths library: the
// fraction is exact (Sterbenz), and above 2^52 every double is a whole number anyway.
long long roundHalfAway(double x) {
  const auto whole = static_cast<long long>(x);
  const double fraction = x - static_cast<double>(whole);
  return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

void putNumber(std::string& out, double v, int decimals = 2) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  decimals = std::clamp(decimals, 0, 4);
  // The callers hold their values within a million pixels; beyond 1e14 the scaled value
  // would not fit the integer.
  if (!std::isfinite(v) || std::fabs(v) > 1e14) v = 0;
  const long long n = roundHalfAway(v * kScale[decimals]);
  if (n == 0) {
    out += '0';
    return;
  }
  unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  int digits = decimals;
  while (digits > 0 && u % 10 == 0) {
    u /= 10;
    --digits;
  }
  char buf[40];
  char* const end = buf + sizeof buf;
  char* p = end;
  for (int k = 0; k < digits; ++k, u /= 10) *--p = static_cast<char>('0' + u % 10);
  if (digits > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (n < 0) *--p = '-';
  out.append(p, end);
}

void putHex4(std::string& out, unsigned v) {
  static const char digits[] = "0123456789ABCDEF";
  out += digits[(v >> 12) & 15];
  out += digits[(v >> 8) & 15];
  out += digits[(v >> 4) & 15];
  out += digits[v & 15];
}

// A text of the document information as a PDF text string: UTF-16BE with its byte order mark.
std::string pdfTextString(std::string_view utf8) {
  std::string out = "<FEFF";
  for (std::string_view ch : utf8Chars(utf8)) {
    const std::uint32_t c = codePointOf(ch);
    if (c >= 0x10000) {
      putHex4(out, 0xD800 + ((c - 0x10000) >> 10));
      putHex4(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      putHex4(out, c);
    }
  }
  return out + ">";
}

// The glyph a character of a text is drawn with: a tab as a space, the other control
// characters not at all (nothing), so that none shows as the face's box for a missing glyph.
std::optional<std::uint16_t> glyphToDraw(const TrueTypeFont& f, char32_t c) {
  if (c == U'\t') return f.glyphFor(U' ');
  if (c < 0x20 || c == 0x7F) return std::nullopt;
  return f.glyphFor(c);
}

std::string colourOperands(Rgb c) {
  std::string out;
  putNumber(out, (c & 0xFF) / 255.0, 3);
  out += ' ';
  putNumber(out, ((c >> 8) & 0xFF) / 255.0, 3);
  out += ' ';
  putNumber(out, ((c >> 16) & 0xFF) / 255.0, 3);
  return out;
}

// The PDF date of a time in UTC, "D:YYYYMMDDHHMMSSZ", by the calendar itself: the C library's
// gmtime stops at the year 3000 on Windows.
std::string pdfDate(std::time_t when) {
  const std::int64_t t = static_cast<std::int64_t>(when);
  std::int64_t days = t / 86400, seconds = t % 86400;
  if (seconds < 0) seconds += 86400, --days;
  // Days since 1970-01-01 to the civil date (proleptic Gregorian), in eras of 400 years.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "D:%04lld%02lld%02lld%02lld%02lld%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

// The time a document is made: SOURCE_DATE_EPOCH (seconds since 1970 in UTC) when the
// environment sets it to a whole number from 0 up to the year 9999, so that a build or a test
// can make the same file twice; else now.
std::time_t documentTime() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    long long seconds = 0;
    const char* end = epoch + std::strlen(epoch);
    const auto r = std::from_chars(epoch, end, seconds);
    if (*epoch && r.ec == std::errc() && r.ptr == end && seconds >= 0 && seconds <= 253402300799LL)
      return static_cast<std::time_t>(seconds);
  }
  return std::time(nullptr);
}

std::uint64_t mix64(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// 16 bytes in hexadecimal from the bytes: two 64-bit lanes over 8-byte words, each word
// multiplied in and rotated, then mixed with the length. Not a cryptographic hash: it
// tells documents apart, which is what a PDF identifier is for.
std::string contentId(std::string_view bytes) {
  std::uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xC2B2AE3D27D4EB4Full;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    a = std::rotl((a ^ w) * 0x87C37B91114253D5ull, 31);
    b = std::rotl((b + w) * 0x4CF5AD432745937Full, 29) ^ a;
  }
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i + k < bytes.size(); ++k)
    tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
  a = mix64(a ^ tail ^ bytes.size());
  b = mix64(b + tail + a);
  std::string out;
  for (std::uint64_t lane : {a, b})
    for (int shift = 48; shift >= 0; shift -= 16) putHex4(out, static_cast<unsigned>((lane >> shift) & 0xFFFF));
  return out;
}

}  // namespace

// A face as the document uses it: the glyphs drawn so far, numbered in the order of their
// first use (these numbers are the character codes of the page texts and the glyphs of the
// embedded subset), and the character each stands for.
struct PdfPages::FaceUse {
  std::string faceName;
  std::shared_ptr<const TrueTypeFont> font;  // null: not installed
  int resource = 0;                          // /F<resource>
  bool drawn = false;                        // some page shows a text in it
  std::vector<std::uint16_t> glyphs{0};      // subset glyph → face glyph
  std::vector<char32_t> characters{0};       // subset glyph → character
  // (character, face glyph) → subset glyph. A face draws some characters with one glyph (〜
  // and ～, — and ―, ¥ and ￥); each keeps a subset glyph of its own, so that the text copied
  // from the page is the text drawn.
  std::unordered_map<std::uint64_t, std::uint16_t> subsetGlyph;

  std::uint16_t use(std::uint16_t glyph, char32_t c) {
    // A character below 128 has one glyph in the face: its subset glyph is kept by it.
    if (c < kAscii && asciiSubset[c] != 0) return asciiSubset[c];
    const std::uint64_t key = (static_cast<std::uint64_t>(c) << 16) | glyph;
    const auto it = subsetGlyph.find(key);
    if (it != subsetGlyph.end()) return it->second;
    if (glyphs.size() >= 65535) return 0;
    const auto n = static_cast<std::uint16_t>(glyphs.size());
    glyphs.push_back(glyph);
    characters.push_back(c);
    subsetGlyph.emplace(key, n);
    if (c < kAscii) asciiSubset[c] = n;
    return n;
  }

  // The glyph a character is drawn with (glyphToDraw) and its advance; those of the
  // characters below 128, most of a page's texts, are looked up once. Needs the font.
  struct Drawn {
    bool shown = false;
    std::uint16_t glyph = 0;
    int advance = 0;
  };
  Drawn drawnAs(char32_t c) {
    if (c >= kAscii) {
      const auto g = glyphToDraw(*font, c);
      return g ? Drawn{true, *g, font->advance(*g)} : Drawn{};
    }
    if (!asciiKnown[c]) {
      const auto g = glyphToDraw(*font, c);
      ascii[c] = g ? Drawn{true, *g, font->advance(*g)} : Drawn{};
      asciiKnown[c] = true;
    }
    return ascii[c];
  }

  static constexpr char32_t kAscii = 128;
  std::array<Drawn, kAscii> ascii{};
  std::array<bool, kAscii> asciiKnown{};
  std::array<std::uint16_t, kAscii> asciiSubset{};  // 0: not used yet
};

class PdfPages::Surface : public DrawingSurface {
 public:
  Surface(PdfPages& doc, double widthMm, double heightMm, double mediaHeightPt)
      : doc_(doc), widthMm_(widthMm), heightMm_(heightMm), mediaHeightPt_(mediaHeightPt) {
    pxPerMm_ = doc.pixelsPerInch_ / 25.4;
    resetUnits();
  }

 protected:
  double deviceWidthMm() const override { return widthMm_; }
  double deviceHeightMm() const override { return heightMm_; }
  double devicePixelsPerMm() const override { return pxPerMm_; }

  TextExtentMm measureText(std::string_view line, const std::string& fontName, float sizePt) const override {
    const double pt = fontPt(sizePt);
    FaceUse* face = doc_.faceFor(fontName);
    if (!face->font) {
      // No face to measure with: half an em for a half-width character, an em for the others.
      double em = 0;
      for (std::string_view ch : utf8Chars(line)) em += isHalfWidth(codePointOf(ch)) ? 0.5 : 1.0;
      return {em * pt / kPtPerMm, pt / kPtPerMm};
    }
    const TrueTypeFont& f = *face->font;
    long long units = 0;
    for (std::size_t i = 0, n = 1; i < line.size(); i += n) {
      const auto b = static_cast<unsigned char>(line[i]);
      n = 1;
      units += face->drawnAs(b < 0x80 ? b : utf8CharAt(line, i, n)).advance;
    }
    const double perUnit = pt / f.unitsPerEm() / kPtPerMm;
    return {static_cast<double>(units) * perUnit, (f.ascent() - f.descent()) * perUnit};
  }

  // A face's line height is that of every line (measureText's, without the characters).
  double lineHeight(std::string_view, const std::string& fontName, float sizePt) const override {
    const double pt = fontPt(sizePt);
    FaceUse* face = doc_.faceFor(fontName);
    if (!face->font) return pt / kPtPerMm;
    const TrueTypeFont& f = *face->font;
    const double perUnit = pt / f.unitsPerEm() / kPtPerMm;
    return (f.ascent() - f.descent()) * perUnit;
  }

  void draw(const SurfaceOp& op) override {
    if (doc_.ended_) return;
    if (doc_.keepOps_) doc_.kept_.back().ops.push_back(op);
    std::string& out = doc_.pages_.back().content;
    constexpr double kEdgePx = 2.0;
    switch (op.kind) {
      case SurfaceOp::Kind::Segment: {
        if (!finite(op)) return;
        const double penPx = std::min<double>(op.widthPx, kMaxPenPx);
        if (outside(op.mmX1, op.mmY1, op.mmX2, op.mmY2, penPx / 2 + kEdgePx)) return;
        double x1 = op.mmX1, y1 = op.mmY1, x2 = op.mmX2, y2 = op.mmY2;
        if (!cutToLimit(x1, y1, x2, y2)) return;
        // A curve's segment starts where the one before it ended: its point is written once.
        if (haveEnd_ && x1 == endX_ && y1 == endY_) {
          from_.swap(to_);
        } else {
          from_.clear();
          point(from_, x1, y1);
        }
        to_.clear();
        point(to_, x2, y2);
        haveEnd_ = true;
        endX_ = x2;
        endY_ = y2;
        segment(out, op, penPx);
        return;
      }
      case SurfaceOp::Kind::Box: {
        if (!finite(op)) return;
        const double penPx = std::min<double>(op.widthPx, kMaxPenPx);
        if (outside(op.mmX1, op.mmY1, op.mmX2, op.mmY2, penPx / 2 + kEdgePx)) return;
        endPath();
        stroke(out, op, penPx);
        lineJoin(out, kMiterJoin);
        rectangle(out, op);
        out += " re S\n"sv;
        return;
      }
      case SurfaceOp::Kind::FilledBox: {
        if (!finite(op)) return;
        if (outside(op.mmX1, op.mmY1, op.mmX2, op.mmY2, kEdgePx)) return;
        endPath();
        fill(out, op.color);
        rectangle(out, op);
        out += " re f\n"sv;
        return;
      }
      case SurfaceOp::Kind::Text:
        text(out, op);
        return;
      case SurfaceOp::Kind::Clear: {
        endPath();
        SurfaceOp page;
        page.mmX2 = widthMm_;
        page.mmY2 = heightMm_;
        fill(out, 0xFFFFFF);
        rectangle(out, page);
        out += " re f\n"sv;
        return;
      }
      case SurfaceOp::Kind::EndPage:
        endPath();
        doc_.ended_ = true;
        return;
    }
  }

 public:
  // Strokes the path being joined, if any: before anything else is drawn, and when the page
  // ends.
  void endPath() {
    if (!pathOpen_) return;
    doc_.pages_.back().content += "S\n";
    pathOpen_ = false;
  }

 private:
  static constexpr int kMiterJoin = 0, kBevelJoin = 2;

  // A segment from from_ to to_ (page points as written). Connected segments of one solid pen
  // go into one path, stroked once: the content is half as long, and a reader draws a curve
  // of 801 points as one line. Where two segments meet at an angle, separate strokes with
  // butt ends leave a notch on the outer side; the bevel join fills just that notch, the
  // least a join adds (a miter would add a spike at sharp turns). A dashed or dotted pen keeps
  // one path a segment, so that its pattern starts at each segment's first point as before.
  void segment(std::string& out, const SurfaceOp& op, double penPx) {
    const int style = op.style == 1 || op.style == 2 ? op.style : 0;
    if (pathOpen_ && style == 0 && op.color == strokeColour_ && penPx == penPx_ && from_ == pathEnd_) {
      // The join matters from a path's second segment on: set before the path begins.
      if (join_ != kBevelJoin) {
        out.insert(pathStart_, std::to_string(kBevelJoin) + " j\n");
        join_ = kBevelJoin;
      }
      out += to_;
      out += " l\n"sv;
      pathEnd_ = to_;
      return;
    }
    endPath();
    stroke(out, op, penPx);
    pathStart_ = out.size();
    out += from_;
    out += " m "sv;
    out += to_;
    if (style != 0) {
      out += " l S\n"sv;
      return;
    }
    out += " l\n"sv;
    pathOpen_ = true;
    pathEnd_ = to_;
  }

  // Sets the line join for the next path; written only when it changes. A page starts with
  // PDF's miter join, which the outlined boxes keep.
  void lineJoin(std::string& out, int join) {
    if (join == join_) return;
    out += std::to_string(join);
    out += " j\n"sv;
    join_ = join;
  }

  static bool finite(const SurfaceOp& op) {
    return std::isfinite(op.mmX1) && std::isfinite(op.mmY1) && std::isfinite(op.mmX2) && std::isfinite(op.mmY2);
  }

  double fontPt(float sizePt) const {
    const double maxPt = kMaxTextPx * 72.0 / (pxPerMm_ * 25.4);
    return std::isfinite(sizePt) ? std::min<double>(sizePt, maxPt) : 1.0;
  }

  double clampMm(double mm) const {
    const double limit = kMaxPx / pxPerMm_;
    return mm > limit ? limit : mm < -limit ? -limit : mm;
  }

  // Cuts a segment to its part within the coordinate limit (see cutSegmentToSquare).
  bool cutToLimit(double& x1, double& y1, double& x2, double& y2) const {
    return cutSegmentToSquare(x1, y1, x2, y2, kMaxPx / pxPerMm_);
  }

  // True when the rectangle on the two points, grown by marginPx, lies wholly off the page.
  bool outside(double x1, double y1, double x2, double y2, double marginPx) const {
    const double m = marginPx / pxPerMm_;
    return std::max(x1, x2) + m < 0 || std::min(x1, x2) - m > widthMm_ || std::max(y1, y2) + m < 0 ||
           std::min(y1, y2) - m > heightMm_;
  }

  // A page point: PDF units are points with y upward from the page's bottom.
  void point(std::string& out, double xMm, double yMm) const {
    putNumber(out, clampMm(xMm) * kPtPerMm);
    out += ' ';
    putNumber(out, mediaHeightPt_ - clampMm(yMm) * kPtPerMm);
  }

  void rectangle(std::string& out, const SurfaceOp& op) const {
    const double x = std::min(clampMm(op.mmX1), clampMm(op.mmX2)), y = std::max(clampMm(op.mmY1), clampMm(op.mmY2));
    point(out, x, y);
    out += ' ';
    putNumber(out, std::fabs(clampMm(op.mmX2) - clampMm(op.mmX1)) * kPtPerMm);
    out += ' ';
    putNumber(out, std::fabs(clampMm(op.mmY2) - clampMm(op.mmY1)) * kPtPerMm);
  }

  // Sets the stroking state the operation needs, writing only what changed.
  void stroke(std::string& out, const SurfaceOp& op, double penPx) {
    if (!strokeSet_ || op.color != strokeColour_) {
      out += colourOperands(op.color);
      out += " RG\n";
      strokeColour_ = op.color;
    }
    if (!strokeSet_ || penPx != penPx_) {
      putNumber(out, penPx / pxPerMm_ * kPtPerMm, 3);
      out += " w\n";
      penPx_ = penPx;
    }
    const int style = op.style == 1 || op.style == 2 ? op.style : 0;
    if (!strokeSet_ || style != style_ || (style && penPx != dashPenPx_)) {
      if (const auto dash = dashPattern(style, penPx, pxPerMm_)) {
        out += '[';
        putNumber(out, dash->on / pxPerMm_ * kPtPerMm, 3);
        out += ' ';
        putNumber(out, dash->off / pxPerMm_ * kPtPerMm, 3);
        out += "] 0 d\n";
      } else {
        out += "[] 0 d\n";
      }
      style_ = style;
      dashPenPx_ = penPx;
    }
    strokeSet_ = true;
  }

  void fill(std::string& out, Rgb colour) {
    if (fillSet_ && colour == fillColour_) return;
    out += colourOperands(colour);
    out += " rg\n";
    fillColour_ = colour;
    fillSet_ = true;
  }

  void text(std::string& out, const SurfaceOp& op) {
    if (!std::isfinite(op.mmX1) || !std::isfinite(op.mmY1) || op.text.empty()) return;
    endPath();
    FaceUse* face = doc_.faceFor(op.fontName);
    if (!face->font) {
      doc_.complete_ = false;
      return;
    }
    const TrueTypeFont& f = *face->font;
    const double pt = fontPt(op.fontSizePt);
    const double perUnitMm = pt / f.unitsPerEm() / kPtPerMm;
    codes_.clear();
    long long units = 0;
    const std::string_view line = op.text;
    for (std::size_t i = 0, n = 1; i < line.size(); i += n) {
      const auto b = static_cast<unsigned char>(line[i]);
      n = 1;
      const char32_t c = b < 0x80 ? b : utf8CharAt(line, i, n);
      const FaceUse::Drawn drawn = face->drawnAs(c);
      if (!drawn.shown) continue;
      if (drawn.glyph == 0) doc_.complete_ = false;
      units += drawn.advance;
      codes_.push_back(face->use(drawn.glyph, c));
    }
    if (codes_.empty()) return;
    const double lineMm = (f.ascent() - f.descent()) * perUnitMm;
    // Glyphs may overhang their cell (bearings, accents): a whole line height of margin.
    if (outside(op.mmX1, op.mmY1, op.mmX1 + static_cast<double>(units) * perUnitMm, op.mmY1 + lineMm,
                lineMm * pxPerMm_ + 2.0))
      return;
    face->drawn = true;
    fill(out, op.color);
    out += "BT /F";
    TextRun run;
    run.resourceAt = out.size();
    out += std::to_string(face->resource);
    run.resourceLength = out.size() - run.resourceAt;
    out += ' ';
    putNumber(out, pt, 3);
    out += " Tf ";
    point(out, op.mmX1, op.mmY1 + f.ascent() * perUnitMm);
    out += " Td <";
    run.codesAt = out.size();
    run.codes = codes_.size();
    run.face = static_cast<std::size_t>(face->resource - 1);
    if (doc_.keepRuns_) doc_.pages_.back().runs.push_back(run);
    for (std::uint16_t code : codes_) putHex4(out, code);
    out += "> Tj ET\n";
  }

  PdfPages& doc_;
  double widthMm_, heightMm_;
  double mediaHeightPt_;
  double pxPerMm_ = 600.0 / 25.4;
  bool strokeSet_ = false, fillSet_ = false;
  Rgb strokeColour_ = 0, fillColour_ = 0;
  double penPx_ = 1, dashPenPx_ = 1;
  int style_ = 0;
  int join_ = kMiterJoin;
  bool pathOpen_ = false;
  std::size_t pathStart_ = 0;  // where the open path's first point is written
  std::string from_, to_, pathEnd_;
  bool haveEnd_ = false;  // to_ holds the written end (endX_, endY_) of the last segment
  double endX_ = 0, endY_ = 0;
  std::vector<std::uint16_t> codes_;
};

PdfPages::PdfPages(double pixelsPerInch, PageFonts* fonts)
    : pixelsPerInch_(pixelsPerInch >= 1 && pixelsPerInch <= 2400 ? pixelsPerInch : 600.0),
      fonts_(fonts ? fonts : &PageFonts::shared()) {}

PdfPages::~PdfPages() = default;

PdfPages::FaceUse* PdfPages::faceFor(const std::string& faceName) {
  for (const auto& f : faces_)
    if (f->faceName == faceName) return f.get();
  auto use = std::make_unique<FaceUse>();
  use->faceName = faceName;
  use->font = fonts_->face(faceName);
  use->resource = static_cast<int>(faces_.size()) + 1;
  faces_.push_back(std::move(use));
  return faces_.back().get();
}

void PdfPages::append(PdfPages& later) {
  if (surface_) surface_->endPath();
  surface_.reset();
  if (later.surface_) later.surface_->endPath();
  later.surface_.reset();
  // The faces of `later` in the order of their first use there, each with its glyphs in the
  // order of theirs: the ones new here are numbered after this document's, in that order.
  std::vector<const FaceUse*> faces;
  std::vector<std::vector<std::uint16_t>> glyphMaps;  // by face of `later`: its subset glyph → ours
  for (const auto& f : later.faces_) {
    FaceUse* here = faceFor(f->faceName);
    here->drawn = here->drawn || f->drawn;
    std::vector<std::uint16_t> map(f->glyphs.size(), 0);
    for (std::size_t k = 1; k < f->glyphs.size(); ++k) map[k] = here->use(f->glyphs[k], f->characters[k]);
    faces.push_back(here);
    glyphMaps.push_back(std::move(map));
  }
  auto hexValue = [](char c) -> unsigned { return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10); };
  // A run's glyph codes, each four hexadecimal digits, renumbered where they stand.
  auto renumber = [&](char* codes, const TextRun& run) {
    const std::vector<std::uint16_t>& map = glyphMaps[run.face];
    for (std::size_t k = 0; k < run.codes; ++k, codes += 4) {
      const unsigned code = hexValue(codes[0]) << 12 | hexValue(codes[1]) << 8 | hexValue(codes[2]) << 4 | hexValue(codes[3]);
      const unsigned to = code < map.size() ? map[code] : 0;
      static constexpr char kDigits[] = "0123456789ABCDEF";
      codes[0] = kDigits[(to >> 12) & 15];
      codes[1] = kDigits[(to >> 8) & 15];
      codes[2] = kDigits[(to >> 4) & 15];
      codes[3] = kDigits[to & 15];
    }
  };
  for (Page& page : later.pages_) {
    // Where every face keeps a resource number of as many digits, the page is renumbered in
    // place; else it is made again around the new numbers.
    bool inPlace = true;
    for (const TextRun& run : page.runs)
      inPlace = inPlace && std::to_string(faces[run.face]->resource).size() == run.resourceLength;
    if (inPlace) {
      for (TextRun& run : page.runs) {
        const std::string resource = std::to_string(faces[run.face]->resource);
        page.content.replace(run.resourceAt, run.resourceLength, resource);
        renumber(page.content.data() + run.codesAt, run);
        run.face = static_cast<std::size_t>(faces[run.face]->resource - 1);
      }
      if (!keepRuns_) page.runs.clear();
      pages_.push_back(std::move(page));
      continue;
    }
    const std::string& from = page.content;
    std::string content;
    content.reserve(from.size() + 16);
    std::vector<TextRun> runs;
    std::size_t at = 0;
    for (const TextRun& run : page.runs) {
      const FaceUse& face = *faces[run.face];
      TextRun moved = run;
      moved.face = static_cast<std::size_t>(face.resource - 1);
      content.append(from, at, run.resourceAt - at);
      moved.resourceAt = content.size();
      content += std::to_string(face.resource);
      moved.resourceLength = content.size() - moved.resourceAt;
      at = run.resourceAt + run.resourceLength;
      content.append(from, at, run.codesAt - at);
      moved.codesAt = content.size();
      content.append(from, run.codesAt, 4 * run.codes);
      renumber(content.data() + moved.codesAt, run);
      at = run.codesAt + 4 * run.codes;
      if (keepRuns_) runs.push_back(moved);
    }
    content.append(from, at, std::string::npos);
    pages_.push_back({page.widthPt, page.heightPt, std::move(content), std::move(runs)});
  }
  later.pages_.clear();
  if (keepOps_)
    for (KeptPage& kept : later.kept_) kept_.push_back(std::move(kept));
  later.kept_.clear();
  complete_ = complete_ && later.complete_;
  ended_ = ended_ || later.ended_;
}

DrawingSurface& PdfPages::beginPage(double widthMm, double heightMm) {
  if (!(widthMm > 0) || !std::isfinite(widthMm)) widthMm = 210;
  if (!(heightMm > 0) || !std::isfinite(heightMm)) heightMm = 297;
  if (surface_) surface_->endPath();
  // PDF readers take pages up to 200 inches a side (14400 points).
  widthMm = std::min(widthMm, kMaxPageMm);
  heightMm = std::min(heightMm, kMaxPageMm);
  // The media box in whole points, as paper sizes are defined for PDF (A4 is 595 × 842);
  // the drawing keeps its millimetres from the top-left corner.
  pages_.push_back({std::max(1.0, std::round(widthMm * kPtPerMm)), std::max(1.0, std::round(heightMm * kPtPerMm)), {}, {}});
  if (keepOps_) kept_.push_back({widthMm, heightMm, {}});
  surface_ = std::make_unique<Surface>(*this, widthMm, heightMm, pages_.back().heightPt);
  return *surface_;
}

std::string PdfPages::finish(const Compressor& compress, const SideBySide& sideBySide) {
  if (surface_) surface_->endPath();
  surface_.reset();
  if (pages_.empty()) return {};
  // The pages' content streams compressed ahead, a few pages a task, when there are threads to
  // share them: the same bytes as one after the other.
  constexpr std::size_t kPagesPerTask = 4;
  std::vector<std::string> packedPages;
  if (!compress && sideBySide && pages_.size() > kPagesPerTask) {
    packedPages.resize(pages_.size());
    std::vector<std::function<void()>> tasks;
    for (std::size_t first = 0; first < pages_.size(); first += kPagesPerTask) {
      tasks.emplace_back([this, &packedPages, first] {
        for (std::size_t i = first; i < std::min(pages_.size(), first + kPagesPerTask); ++i)
          packedPages[i] = zlibCompress(pages_[i].content, kPageContentFlateLevel);
      });
    }
    sideBySide(tasks);
  }
  std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets{0};  // object n starts at offsets[n]
  auto begin = [&](int n) {
    if (offsets.size() <= static_cast<std::size_t>(n)) offsets.resize(static_cast<std::size_t>(n) + 1, 0);
    offsets[static_cast<std::size_t>(n)] = file.size();
    file += std::to_string(n) + " 0 obj\n";
  };
  auto end = [&] { file += "endobj\n"; };
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  auto stream = [&](int n, std::string_view bytes, int level, const std::string& extra = {},
                    std::string* packedAhead = nullptr) {
    std::string packed = packedAhead ? std::move(*packedAhead) : compress ? compress(bytes) : zlibCompress(bytes, level);
    const bool flate = !packed.empty() && packed.size() < bytes.size();
    const std::string_view body = flate ? std::string_view(packed) : bytes;
    begin(n);
    file += "<< /Length " + std::to_string(body.size()) + (flate ? " /Filter /FlateDecode" : "") + extra + " >>\nstream\n";
    file.append(body);
    file += "\nendstream\n";
    end();
  };

  // 1 catalog, 2 page tree, 3 information, 4 resources; then two objects a page; then five
  // a face.
  const int pageObjects = 5;
  const int faceObjects = pageObjects + 2 * static_cast<int>(pages_.size());
  std::vector<const FaceUse*> used;
  for (const auto& f : faces_)
    if (f->font && f->drawn) used.push_back(f.get());

  begin(1);
  file += "<< /Type /Catalog /Pages 2 0 R >>\n";
  end();
  begin(2);
  file += "<< /Type /Pages /Count " + std::to_string(pages_.size()) + " /Kids [";
  for (std::size_t i = 0; i < pages_.size(); ++i) file += (i ? " " : "") + ref(pageObjects + 2 * static_cast<int>(i));
  file += "] >>\n";
  end();
  begin(3);
  {
    const std::string date = pdfDate(documentTime());
    file += "<<";
    if (!title_.empty()) file += " /Title " + pdfTextString(title_);
    file += " /Creator " + pdfTextString(creator_) + " /Producer " + pdfTextString("Kelvora") + " /CreationDate (" +
            date + ") >>\n";
  }
  end();
  begin(4);
  file += "<< /ProcSet [/PDF /Text] /Font <<";
  for (std::size_t i = 0; i < used.size(); ++i)
    file += " /F" + std::to_string(used[i]->resource) + " " + ref(faceObjects + 5 * static_cast<int>(i));
  file += " >> >>\n";
  end();

  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const int n = pageObjects + 2 * static_cast<int>(i);
    std::string box;
    putNumber(box, pages_[i].widthPt);
    box += ' ';
    putNumber(box, pages_[i].heightPt);
    begin(n);
    file += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Resources 4 0 R /Contents " + ref(n + 1) + " >>\n";
    end();
    stream(n + 1, pages_[i].content, kPageContentFlateLevel, {}, packedPages.empty() ? nullptr : &packedPages[i]);
    pages_[i].content = std::string();
  }

  for (std::size_t i = 0; i < used.size(); ++i) {
    const FaceUse& face = *used[i];
    const TrueTypeFont& f = *face.font;
    const int n = faceObjects + 5 * static_cast<int>(i);
    std::vector<std::uint16_t> glyphs = face.glyphs;
    const std::string program = f.subset(glyphs);
    // The subset's tag: six capitals from the face and its glyphs, so that two subsets of one
    // face in the documents of a delivery do not share a name.
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](std::uint32_t v) { hash = (hash ^ v) * 16777619u; };
    for (char ch : f.postScriptName()) mix(static_cast<unsigned char>(ch));
    for (std::uint16_t g : glyphs) mix(g);
    std::string name;
    for (int k = 0; k < 6; ++k, hash /= 26) name += static_cast<char>('A' + hash % 26);
    name += '+' + f.postScriptName();
    const double per = 1000.0 / f.unitsPerEm();
    auto scaled = [&](int v) { return std::to_string(static_cast<long long>(std::lround(v * per))); };

    begin(n);
    file += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
            ref(n + 1) + "] /ToUnicode " + ref(n + 4) + " >>\n";
    end();
    begin(n + 1);
    file += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
            ref(n + 2) + " /CIDToGIDMap /Identity /DW " + scaled(f.unitsPerEm()) + " /W [0 [";
    for (std::size_t g = 0; g < glyphs.size(); ++g) file += (g ? " " : "") + scaled(f.advance(glyphs[g]));
    file += "]] >>\n";
    end();
    begin(n + 2);
    const int* b = f.boundingBox();
    file += "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [" + scaled(b[0]) + " " +
            scaled(b[1]) + " " + scaled(b[2]) + " " + scaled(b[3]) + "] /ItalicAngle 0 /Ascent " +
            scaled(f.ascent()) + " /Descent " + scaled(f.descent()) + " /CapHeight " + scaled(f.capHeight()) +
            " /StemV 80 /FontFile2 " + ref(n + 3) + " >>\n";
    end();
    stream(n + 3, program, kFontProgramFlateLevel, " /Length1 " + std::to_string(program.size()));
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t from = 1; from < face.characters.size(); from += 100) {
      const std::size_t to = std::min(face.characters.size(), from + 100);
      cmap += std::to_string(to - from) + " beginbfchar\n";
      for (std::size_t g = from; g < to; ++g) {
        cmap += '<';
        putHex4(cmap, static_cast<unsigned>(g));
        cmap += "> <";
        const char32_t c = face.characters[g];
        if (c >= 0x10000) {
          putHex4(cmap, 0xD800 + ((c - 0x10000) >> 10));
          putHex4(cmap, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
          putHex4(cmap, c);
        }
        cmap += ">\n";
      }
      cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    stream(n + 4, cmap, kPageContentFlateLevel);
  }

  const std::size_t xref = file.size();
  const std::size_t count = offsets.size();
  file += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
  for (std::size_t k = 1; k < count; ++k) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[k]);
    file += line;
  }
  // The file's identifier is a hash of everything before it, so the same pages give the same
  // bytes (with SOURCE_DATE_EPOCH, the same date too) and different pages another identifier.
  const std::string id = contentId(file);
  file += "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R /Info 3 0 R /ID [<" + id + "> <" + id +
          ">] >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return file;
}

}  // namespace kelvora
