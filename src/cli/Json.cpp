/*
 * Two flags carry the state between calls: whether the next item follows a sibling and needs a
 * comma, and whether it follows a key. Values and opening brackets go through separate() first;
 * values and closing brackets then set the comma flag. Nesting is not tracked, so callers must
 * pair each begin with its end.
 */
#include "cli/Json.h"

#include "core/text/NumberText.h"

namespace kelvora {

void JsonWriter::separate() {
  if (afterKey_) {
    // needComma_ is still true from writing the key, so returning here keeps a comma from
    // following the colon.
    afterKey_ = false;
    return;
  }
  if (needComma_) out_.put(',');
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  out_.put('{');
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_.put('}');
  // The closed object is itself an item of whatever encloses it.
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  out_.put('[');
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_.put(']');
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
  value(k);
  out_.put(':');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  separate();
  // Escaped text goes out through a small buffer of its own, a block at a time.
  char buf[8192];
  std::size_t used = 0;
  auto add = [&](const char* p, std::size_t n) {
    // Flushing first keeps the order when a long run bypasses the buffer below.
    if (used + n > sizeof buf) {
      put(std::string_view(buf, used));
      used = 0;
    }
    if (n > sizeof buf) {
      put(std::string_view(p, n));
      return;
    }
    for (std::size_t i = 0; i < n; ++i) buf[used++] = p[i];
  };
  add("\"", 1);
  std::size_t run = 0;  // start of the bytes that need no escape
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Unsigned, so UTF-8 bytes from 0x80 up don't compare below 0x20 and pass unescaped.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    add(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': add("\\\"", 2); break;
      case '\\': add("\\\\", 2); break;
      case '\n': add("\\n", 2); break;
      case '\r': add("\\r", 2); break;
      case '\t': add("\\t", 2); break;
      default: {
        const char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        add(escaped, sizeof escaped);
      }
    }
  }
  add(s.data() + run, s.size() - run);
  add("\"", 1);
  put(std::string_view(buf, used));
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(float v) {
  separate();
  put(shortestSingle(v));
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(int v) {
  separate();
  put(std::to_string(v));
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(bool v) {
  separate();
  put(v ? "true" : "false");
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  put("null");
  needComma_ = true;
  return *this;
}

}  // namespace kelvora
