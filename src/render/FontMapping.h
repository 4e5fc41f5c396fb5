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

// Makes this process use the batch tool's own font configuration (kelvora-page-fonts.conf
// beside the executable, else in the installed data folder), which lists only the folders of
// the page faces, so the font database does not take in every installed font. Call it before
// the application object exists. Does nothing when the user chose a configuration
// (FONTCONFIG_FILE or FONTCONFIG_PATH set), when there is no such file, and on Windows and
// macOS. True when the configuration is in use.
bool usePageFontConfiguration();

// A font of that face at sizePt points.
QFont mappedFont(const QString& faceName, double sizePt);

}  // namespace kelvora
