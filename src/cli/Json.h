#pragma once
// A small JSON writer for the batch tool's output (UTF-8, numbers in their shortest
// single-precision form).

#include <string>
#include <string_view>

namespace kelvora {

class JsonWriter {
 public:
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

  const std::string& str() const { return out_; }

 private:
  void separate();
  std::string out_;
  bool needComma_ = false;
  bool afterKey_ = false;
};

}  // namespace kelvora
