#pragma once
// Texts between the core (UTF-8 std::string) and the widgets (QString).

#include <QString>
#include <string>
#include <string_view>

namespace kelvora {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace kelvora
