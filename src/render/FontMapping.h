#pragma once
// The face names the drawings ask for, mapped to installed faces.

#include <QFont>
#include <QString>

namespace kelvora {

// The installed family for a face name of the drawing rules: on Windows the name itself;
// elsewhere "ＭＳ Ｐゴシック" → IPAPGothic, "ＭＳ ゴシック" → IPAGothic, "ＭＳ 明朝" → IPAMincho,
// "ＭＳ Ｐ明朝" → IPAPMincho, or any face with Japanese characters when those are missing;
// "Times New Roman" → Liberation Serif when it is not installed. Other names are kept.
QString resolveFontFamily(const QString& faceName);

// A font of that face at sizePt points.
QFont mappedFont(const QString& faceName, double sizePt);

}  // namespace kelvora
