#pragma once
// A small JSON writer for the batch tool's output (UTF-8, numbers in their shortest
// single-precision form). It writes to a stream as it goes, so an output of any size is
// never held whole.

#include <ostream>
#include <string>
#include <string_view>

namespace kelvora {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view k);
  JsonWriter& value(std::string_view s);
  JsonWriter& value(const char* s) { return value(std::string_view(s)); }
  JsonWriter& value(const std::string& s) { return value(std::string_view(s)); }
  JsonWriter& value(float v);
  JsonWriter& value(int v);
  JsonWriter& value(bool v);
  JsonWriter& null();

 private:
  void separate();
  void put(std::string_view s) { out_.write(s.data(), static_cast<std::streamsize>(s.size())); }
  std::ostream& out_;
  bool needComma_ = false;
  bool afterKey_ = false;
};

}  // namespace kelvora
