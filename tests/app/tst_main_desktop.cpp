// What the main window offers as any desktop program does: the caption's mark for unsaved
// changes, the surveys used last, and files dropped on the window.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include "app/main/FileCommands.h"
#include "core/record/MeasurementFile.h"
#include "core/record/RecentFiles.h"
#include "core/text/FileIO.h"
#include "support/MainWindowHarness.h"

using namespace kelvora;
using kelvora::test::MainWindowHarness;

namespace {

const QString kSample = QStringLiteral(KELVORA_EXAMPLES_DIR "/sample.KVX");
const QString kNew = QStringLiteral("地下水検層 - 新規データ");

QString shownCaption(MainWindowHarness& h) { return h.window->windowHandle()->title(); }

// A copy of the sample survey in folder.
QString sampleCopy(const QTemporaryDir& folder, const QString& name) {
  const QString path = folder.filePath(name);
  QFile::remove(path);
  if (!QFile::copy(kSample, path)) return {};
  return path;
}

QStringList recentMenuTexts(MainWindowHarness& h) {
  QStringList texts;
  for (QAction* a : h.f().mnuRecent->actions())
    if (!a->isSeparator()) texts << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
  return texts;
}

}  // namespace

class TestMainDesktop : public QObject {
  Q_OBJECT

 private slots:

  // The mark follows `modified` through each kind of change: typing, a command, a change made
  // by another window, undo back to the saved state, redo, a save, New and Open. The caption
  // text itself stays the rules' own.
  void captionMarksUnsavedChanges() {
    MainWindowHarness h;
    QVERIFY(h.start());
    QCOMPARE(shownCaption(h), kNew);
    QVERIFY(!h.window->isWindowModified());

    QVERIFY(h.focus(h.f().Chosamei));
    h.type(h.f().Chosamei, QStringLiteral("A"));
    QTRY_VERIFY(h.window->isWindowModified());
    QCOMPARE(shownCaption(h), kNew + QStringLiteral("*"));

    h.f().actUndo->trigger();
    QTRY_VERIFY(!h.window->isWindowModified());
    QVERIFY(!h.record().modified);
    QCOMPARE(shownCaption(h), kNew);
    h.f().actRedo->trigger();
    QTRY_VERIFY(h.window->isWindowModified());

    const QString path = h.path(QStringLiteral("mark.KVX"));
    h.prompts.fileAnswers = {path};
    h.f().actSave->trigger();
    QTRY_VERIFY(!h.window->isWindowModified());
    QCOMPARE(shownCaption(h), QStringLiteral("地下水検層 - ") + path);

    // A row command from the grid.
    QVERIFY(h.focus(h.f().Bbdep[0]));
    h.f().actRowInsert->trigger();
    QTRY_VERIFY(h.window->isWindowModified());
    QVERIFY(h.record().modified);
    h.f().actSave->trigger();
    QTRY_VERIFY(!h.window->isWindowModified());

    // Another window (the stratum editor, the options) sets the flag on the record itself.
    h.record().modified = true;
    QTRY_VERIFY(h.window->isWindowModified());

    h.prompts.yesNoAnswers = {true};
    h.f().actNew->trigger();
    QTRY_VERIFY(!h.window->isWindowModified());
    QCOMPARE(shownCaption(h), kNew);

    h.record().modified = true;
    h.prompts.yesNoAnswers = {true};
    h.prompts.fileAnswers = {path};
    h.f().actOpen->trigger();
    QTRY_VERIFY(!h.window->isWindowModified());
    QCOMPARE(shownCaption(h), QStringLiteral("地下水検層 - ") + path);
    QCOMPARE(h.window->windowTitle(), QStringLiteral("地下水検層 - ") + path + QStringLiteral("[*]"));
  }

  // Opened and saved surveys go to the front of 最近使ったファイル, are there again at the next
  // start, and open from there with 開く's question.
  void recentFilesAcrossTwoStarts() {
    QTemporaryDir appFolder, surveys;
    QStringList paths;
    {
      MainWindowHarness h;
      QVERIFY(h.start(appFolder.path()));
      QCOMPARE(recentMenuTexts(h), QStringList{QStringLiteral("（なし） (off)")});
      for (const QString& name : {QStringLiteral("a&b.KVX"), QStringLiteral("b.KVX"), QStringLiteral("c.KVX")}) {
        paths << sampleCopy(surveys, name);
        h.prompts.fileAnswers = {paths.last()};
        h.f().actOpen->trigger();
      }
      // Saved under a new name, then the first opened again: each goes to the front once.
      const QString saved = surveys.filePath(QStringLiteral("saved.KVX"));
      h.prompts.fileAnswers = {saved};
      h.f().actSaveAs->trigger();
      h.prompts.fileAnswers = {paths[0]};
      h.f().actOpen->trigger();
      paths = {paths[0], saved, paths[2], paths[1]};
      // A name that does not exist opens an empty survey, which is no survey to come back to.
      h.prompts.fileAnswers = {h.path(QStringLiteral("none.KVX"))};
      h.f().actOpen->trigger();
      QCOMPARE(recentMenuTexts(h), (QStringList{QStringLiteral("&1 a&&b.KVX"), QStringLiteral("&2 saved.KVX"),
                                                QStringLiteral("&3 c.KVX"), QStringLiteral("&4 b.KVX"),
                                                QStringLiteral("一覧を消去(&C)")}));
      QCOMPARE(h.f().mnuRecent->actions().first()->toolTip(), surveys.path());
      QVERIFY(h.window->close());
    }
    // The list file lies beside the settings file, which keeps its own layout.
    const QString listFile = QDir(appFolder.path()).filePath(QStringLiteral("KVRRECNT.TXT"));
    QVERIFY(QFile::exists(listFile));
    QFile settings(QDir(appFolder.path()).filePath(QStringLiteral("KVRSET.INI")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().contains(".KVX"));

    MainWindowHarness h;
    QVERIFY(h.start(appFolder.path()));
    std::vector<std::string> expected;
    for (const QString& p : paths) expected.push_back(p.toStdString());
    QCOMPARE(h.window->fileCommands().recentFiles(), expected);

    // Opening from the list asks about unsaved changes first: No keeps everything.
    h.record().modified = true;
    h.prompts.yesNoAnswers = {false};
    QAction* third = h.f().mnuRecent->findChild<QAction*>(QStringLiteral("actRecent_2"));
    QVERIFY(third);
    third->trigger();
    QCOMPARE(h.prompts.shown.last().caption, QStringLiteral("ファイルを開く"));
    QCOMPARE(h.prompts.shown.last().text, QStringLiteral("データが変更されています。続けますか？"));
    QVERIFY(h.prompts.shown.last().defaultNo);
    QTRY_COMPARE(shownCaption(h), kNew + QStringLiteral("*"));
    h.prompts.yesNoAnswers = {true};
    third->trigger();
    QCOMPARE(shownCaption(h), QStringLiteral("地下水検層 - ") + paths[2]);
    QVERIFY(!h.record().modified);
    QVERIFY(!h.record().surveyName.empty());
    QCOMPARE(QString::fromStdString(h.window->fileCommands().recentFiles().front()), paths[2]);

    // One that no longer exists is said so and goes off the list; nothing else changes.
    QVERIFY(QFile::remove(paths[3]));
    const int asked = int(h.prompts.shown.size());
    h.f().mnuRecent->findChild<QAction*>(QStringLiteral("actRecent_3"))->trigger();
    QCOMPARE(h.prompts.shown.size(), asked + 1);
    QCOMPARE(h.prompts.shown.last().kind, QStringLiteral("inform"));
    QVERIFY(h.prompts.shown.last().text.contains(paths[3]));
    QCOMPARE(shownCaption(h), QStringLiteral("地下水検層 - ") + paths[2]);
    QCOMPARE(h.window->fileCommands().recentFiles().size(), std::size_t(3));
    QCOMPARE(readRecentFiles(listFile.toStdString()), h.window->fileCommands().recentFiles());

    h.f().mnuRecent->findChild<QAction*>(QStringLiteral("actRecentClear"))->trigger();
    QVERIFY(h.window->fileCommands().recentFiles().empty());
    QVERIFY(readRecentFiles(listFile.toStdString()).empty());
  }
};

QTEST_MAIN(TestMainDesktop)
#include "tst_main_desktop.moc"
