/*
 * Chooses the font family a drawing gets for the face name it asks for. mappedFont goes through
 * resolveFontFamily, which remembers what lookUp found in the font database.
 * usePageFontConfiguration has to run before that database is first read, since it works by
 * setting an environment variable.
 */
#include "render/FontMapping.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include "core/platform/ExecutablePath.h"
#include "core/text/FileIO.h"

namespace kelvora {

namespace {

QString firstInstalled(const QStringList& candidates) {
  const QStringList installed = QFontDatabase::families();
  for (const QString& c : candidates)
    if (installed.contains(c, Qt::CaseInsensitive)) return c;
  return {};
}

QString lookUp(const QString& name) {
#ifdef Q_OS_WIN
  return name;
#else
  static const QHash<QString, QStringList> table = {
      {QStringLiteral("ＭＳ Ｐゴシック"), {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic")}},
      {QStringLiteral("ＭＳ ゴシック"), {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic")}},
      {QStringLiteral("ＭＳ 明朝"), {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho")}},
      {QStringLiteral("ＭＳ Ｐ明朝"), {QStringLiteral("IPAPMincho"), QStringLiteral("IPAexMincho")}},
      {QStringLiteral("Times New Roman"), {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")}},
  };
  const auto it = table.find(name);
  if (it == table.end()) return name;
  QString found = firstInstalled(*it);
  if (!found.isEmpty()) return found;
  // This face keeps its own name and leaves the substitute to Qt; the Japanese faces fall through
  // to the first family with Japanese support.
  if (name == QStringLiteral("Times New Roman")) return name;
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  return japanese.isEmpty() ? name : japanese.first();
#endif
}

}  // namespace

QString resolveFontFamily(const QString& faceName) {
  static QMutex mutex;
  static QHash<QString, QString> cache;
  // The lock covers the lookup too, so one thread at a time fills the cache. An answer is kept for
  // the life of the process, even if fonts are added later.
  QMutexLocker lock(&mutex);
  auto it = cache.find(faceName);
  if (it == cache.end()) it = cache.insert(faceName, lookUp(faceName));
  return *it;
}

bool usePageFontConfiguration() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  return false;
#else
  // A variable set to an empty text counts as not set.
  if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") || !qEnvironmentVariableIsEmpty("FONTCONFIG_PATH")) return false;
  for (const std::string& folder : {executableFolder(), installedDataFolder()}) {
    if (folder.empty()) continue;
    const std::string path = joinPath(folder, "kelvora-page-fonts.conf");
    if (!fileExists(path)) continue;
    qputenv("FONTCONFIG_FILE", QByteArray::fromStdString(path));
    return true;
  }
  return false;
#endif
}

QFont mappedFont(const QString& faceName, double sizePt) {
  QFont f(resolveFontFamily(faceName));
  // Qt rejects a point size of zero or less; the floor of 0.1 also catches a NaN, for which the
  // comparison is false.
  f.setPointSizeF(sizePt > 0.1 ? sizePt : 0.1);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

}  // namespace kelvora
