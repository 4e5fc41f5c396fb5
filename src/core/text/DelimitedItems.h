#pragma once
// Delimited-item text: items separated by ",", texts between double quotes without escaping,
// numbers bare. A reader sees one stream of items whatever the line ends are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

// Reads items from decoded (UTF-8) text. Never throws and never loops: every read either
// consumes an item or reports the end. A read that fails leaves the reader's position
// unspecified; callers stop there, as the file formats say.
class DelimitedReader {
 public:
  explicit DelimitedReader(std::string_view text) : text_(text) {}

  struct Item {
    std::string text;   // the item: a quoted text without its quotes, else the raw item
    bool quoted = false;
    int line = 0;       // 1-based line where the item begins
  };

  // The next item; nothing at the end of the text (or inside an unclosed quote).
  std::optional<Item> next();

  // A text item: a quoted text, or a bare item taken as it stands without surrounding blanks.
  bool readText(std::string& out);
  // A number item (see parseNumberItem); a quoted or empty item is not a number.
  bool readNumber(double& out);
  // A whole number item within the 16-bit range.
  bool readInt16(std::int16_t& out);

  bool atEnd();
  int itemsRead() const { return items_; }
  // Line of the last item read or attempted, 1-based.
  int line() const { return lastLine_; }

 private:
  void skipBlanks();
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int lastLine_ = 1;
  int items_ = 0;
  bool afterComma_ = false;  // the previous item ended at a comma: an item must follow
};

// Builds delimited-item lines ending in CR LF. Texts are written between quotes as held; a
// double quote inside one, which the format cannot hold, is written as ” and counted.
class DelimitedWriter {
 public:
  DelimitedWriter& text(std::string_view s);
  DelimitedWriter& integer(long long v);
  DelimitedWriter& single(float v);
  DelimitedWriter& endLine();

  const std::string& str() const { return out_; }
  int quotesReplaced() const { return quotesReplaced_; }

 private:
  void separate();
  std::string out_;
  bool lineStarted_ = false;
  int quotesReplaced_ = 0;
};

}  // namespace kelvora
