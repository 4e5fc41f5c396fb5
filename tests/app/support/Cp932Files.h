#pragma once
// Reading what the program wrote: a code page 932 file as UTF-8 text.

#include <QString>
#include <string>

#include "core/text/Codec.h"
#include "core/text/FileIO.h"

namespace kelvora::test {

// The whole file decoded from code page 932; "" when it cannot be read.
inline std::string cp932FileText(const QString& path) {
  std::string bytes;
  if (!readFileBytes(path.toStdString(), bytes)) return {};
  return decodeCp932(bytes);
}

}  // namespace kelvora::test
