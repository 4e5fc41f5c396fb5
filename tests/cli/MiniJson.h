/*
 * Turns a JSON text into a tree of values by recursive descent, in one pass. The parsing steps
 * share one position and leave it just past what they consumed, so they must run in the order of
 * the text. The tree holds its own strings and containers and so outlives the text. A caller
 * starts at parse, then walks the result by key or index, where a wrong key, index or type throws
 * as malformed text does.
 */
#pragma once
// A small JSON reader for checking the batch tool's output: objects, arrays, strings (with
// the escapes the writer uses), numbers, true, false, null. Throws std::runtime_error on
// anything else, so a malformed output fails the test that reads it.

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::testjson {

// Only the field that matches the type is filled; the others keep their defaults.
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  const Json& operator[](const std::string& key) const {
    const auto it = members.find(key);
    if (type != Type::Object || it == members.end()) throw std::runtime_error("no key " + key);
    return it->second;
  }
  const Json& operator[](std::size_t i) const {
    if (type != Type::Array || i >= items.size()) throw std::runtime_error("no item " + std::to_string(i));
    return items[i];
  }
  bool has(const std::string& key) const { return type == Type::Object && members.count(key) != 0; }
  // Types other than Array and Object have no members, so they give 0.
  std::size_t size() const { return type == Type::Array ? items.size() : members.size(); }
  int asInt() const { return static_cast<int>(number); }
};

class JsonReader {
 public:
  static Json parse(std::string_view text) {
    JsonReader r(text);
    Json v = r.value();
    // Blanks are skipped before the end is tested, so a final newline passes while "1 2" throws.
    r.blanks();
    if (r.pos_ != text.size()) throw std::runtime_error("text after the value");
    return v;
  }

 private:
  explicit JsonReader(std::string_view t) : t_(t) {}

  void blanks() {
    while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\n' || t_[pos_] == '\r' || t_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    blanks();
    if (pos_ >= t_.size()) throw std::runtime_error("unexpected end");
    return t_[pos_];
  }
  void expect(char c) {
    if (peek() != c) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(pos_));
    ++pos_;
  }
  bool word(std::string_view w) {
    if (t_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  std::string string() {
    expect('"');
    std::string out;
    // Reads t_ directly, since peek would drop the blanks inside the quotes.
    while (pos_ < t_.size() && t_[pos_] != '"') {
      char c = t_[pos_++];
      if (c == '\\') {
        if (pos_ >= t_.size()) break;
        const char e = t_[pos_++];
        switch (e) {
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            const unsigned long cp = std::strtoul(std::string(t_.substr(pos_, 4)).c_str(), nullptr, 16);
            pos_ += 4;
            if (cp < 0x80) {
              out += static_cast<char>(cp);
            } else if (cp < 0x800) {
              out += static_cast<char>(0xC0 | (cp >> 6));
              out += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
              out += static_cast<char>(0xE0 | (cp >> 12));
              out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
              out += static_cast<char>(0x80 | (cp & 0x3F));
            }
            break;
          }
          default: out += e;
        }
      } else {
        out += c;
      }
    }
    expect('"');
    return out;
  }

  Json value() {
    Json v;
    const char c = peek();
    if (c == '{') {
      v.type = Json::Type::Object;
      ++pos_;
      if (peek() == '}') return ++pos_, v;
      for (;;) {
        std::string k = string();
        expect(':');
        // A key that comes twice keeps its last value.
        v.members[k] = value();
        if (peek() == ',') {
          ++pos_;
          continue;
        }
        expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.type = Json::Type::Array;
      ++pos_;
      if (peek() == ']') return ++pos_, v;
      for (;;) {
        // After a comma another value must follow, so "[1,]" throws.
        v.items.push_back(value());
        if (peek() == ',') {
          ++pos_;
          continue;
        }
        expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.type = Json::Type::String;
      v.text = string();
      return v;
    }
    if (word("true")) return v.type = Json::Type::Bool, v.boolean = true, v;
    if (word("false")) return v.type = Json::Type::Bool, v;
    if (word("null")) return v;
    // strtod needs a terminated string, which a view is not, so it gets a copy of at most 64
    // characters. For "12.5," end stops at the comma and pos_ moves on by 4.
    const std::string rest(t_.substr(pos_, 64));
    char* end = nullptr;
    v.number = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str()) throw std::runtime_error("not a value at " + std::to_string(pos_));
    pos_ += static_cast<std::size_t>(end - rest.c_str());
    v.type = Json::Type::Number;
    return v;
  }

  std::string_view t_;
  std::size_t pos_ = 0;
};

}  // namespace kelvora::testjson
