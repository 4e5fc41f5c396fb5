/*
 * Reads and writes lines of comma-separated items, with strings in double quotes. The typed
 * readers all draw from next(), which consumes one item together with the comma or line end behind
 * it and remembers whether that was a comma; atEnd() and the following next() depend on that flag.
 * The writer builds up one string and places the commas itself until endLine() starts a new line.
 */
#include "core/text/DelimitedItems.h"

#include <cmath>

#include "core/text/NumberText.h"

namespace kelvora {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void DelimitedReader::skipBlanks() {
  while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
}

bool DelimitedReader::atEnd() {
  std::size_t p = pos_;
  while (p < text_.size() && (isBlank(text_[p]) || isLineEnd(text_[p]))) ++p;
  // A trailing comma still owes an item: after "1," this is false, and next() gives one empty
  // item.
  return p >= text_.size() && !afterComma_;
}

std::optional<DelimitedReader::Item> DelimitedReader::next() {
  // Blank lines between items carry no item; after a comma an item (perhaps empty) follows.
  for (;;) {
    skipBlanks();
    if (pos_ >= text_.size()) {
      lastLine_ = line_;
      if (!afterComma_) return std::nullopt;
      afterComma_ = false;
      ++items_;
      return Item{std::string(), false, line_};
    }
    // A line end right after a comma is not skipped, so "1,\r\n2" yields "1", an empty item and
    // "2".
    if (!isLineEnd(text_[pos_]) || afterComma_) break;
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }
  Item item;
  item.line = line_;
  lastLine_ = line_;
  const std::size_t start = pos_;
  const int startLine = line_;
  if (text_[pos_] == '"') {
    std::size_t close = text_.find('"', pos_ + 1);
    // An unclosed quote consumes nothing: the position stays at the quote, so another call fails
    // here again.
    if (close == std::string_view::npos) {
      pos_ = start;
      line_ = startLine;
      return std::nullopt;
    }
    item.text = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
    item.quoted = true;
    for (char c : item.text) {
      if (c == '\n') ++line_;
    }
    // A lone CR inside the quotes counts as a line end too.
    for (std::size_t k = 0; k < item.text.size(); ++k) {
      if (item.text[k] == '\r' && (k + 1 == item.text.size() || item.text[k + 1] != '\n')) ++line_;
    }
    // Text between the closing quote and the next comma or line end is dropped. A doubled quote is
    // no escape: "a""b" gives just a.
    pos_ = close + 1;
    while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
  } else {
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] != ',' && !isLineEnd(text_[end])) ++end;
    std::size_t e = end;
    while (e > pos_ && isBlank(text_[e - 1])) --e;
    item.text = std::string(text_.substr(pos_, e - pos_));
    pos_ = end;
  }
  afterComma_ = false;
  if (pos_ < text_.size()) {
    if (text_[pos_] == ',') {
      ++pos_;
      afterComma_ = true;
    } else {
      if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
      ++line_;
    }
  }
  ++items_;
  return item;
}

bool DelimitedReader::readText(std::string& out) {
  auto item = next();
  if (!item) return false;
  out = std::move(item->text);
  return true;
}

bool DelimitedReader::readNumber(double& out) {
  auto item = next();
  // The item is already consumed when it is refused here; a quoted "12" counts as text, not as a
  // number.
  if (!item || item->quoted) return false;
  auto v = parseNumberItem(item->text);
  if (!v) return false;
  out = *v;
  return true;
}

bool DelimitedReader::readInt16(std::int16_t& out) {
  double v = 0;
  if (!readNumber(v)) return false;
  double r = roundHalfEven(v);
  // The range is tested after rounding, since 32767.5 becomes 32768 and no longer fits.
  if (r < -32768.0 || r > 32767.0) return false;
  out = static_cast<std::int16_t>(r);
  return true;
}

void DelimitedWriter::separate() {
  if (lineStarted_) out_ += ',';
  lineStarted_ = true;
}

DelimitedWriter& DelimitedWriter::text(std::string_view s) {
  separate();
  out_ += '"';
  for (char c : s) {
    if (c == '"') {
      // next() ends a string at the first double quote, so one written inside the text would cut
      // it short when read back.
      out_ += "\xE2\x80\x9D";  // ”
      ++quotesReplaced_;
    } else {
      out_ += c;
    }
  }
  out_ += '"';
  return *this;
}

DelimitedWriter& DelimitedWriter::integer(long long v) {
  separate();
  out_ += std::to_string(v);
  return *this;
}

DelimitedWriter& DelimitedWriter::single(float v) {
  separate();
  out_ += shortestSingle(v);
  return *this;
}

DelimitedWriter& DelimitedWriter::endLine() {
  out_ += "\r\n";
  lineStarted_ = false;
  return *this;
}

}  // namespace kelvora
