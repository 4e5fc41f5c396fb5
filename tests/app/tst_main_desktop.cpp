// What the main window offers as any desktop program does: the caption's mark for unsaved
// changes, the surveys used last, and files dropped on the window.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include "app/chart/FrmView.h"
#include "app/main/FileCommands.h"
#include "app/strata/FrmClm.h"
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

// Drags local files onto target as a file manager does and drops them; true when the drag
// was accepted.
bool dropOn(QWidget* target, const QStringList& files) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& f : files) urls << QUrl::fromLocalFile(f);
  mime.setUrls(urls);
  mime.setText(files.join(QLatin1Char('\n')));  // file managers send the paths as text too
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

QString writeText(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(bytes);
  return path;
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
      QVERIFY(recentMenuTexts(h).isEmpty());
      QVERIFY(!h.f().mnuRecent->isEnabled());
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
    QVERIFY(!h.f().mnuRecent->isEnabled());
    QVERIFY(readRecentFiles(listFile.toStdString()).empty());
  }

  // A survey dropped anywhere on the main window (a box included, which must not take the
  // path as text) opens as 開く; with several, the first opens and the others are named.
  void droppedSurveyOpensAsOpenDoes() {
    QTemporaryDir surveys;
    const QString a = sampleCopy(surveys, QStringLiteral("a.kvx"));
    const QString b = sampleCopy(surveys, QStringLiteral("b.KVX"));
    MainWindowHarness h;
    QVERIFY(h.start());
    h.f().Chosamei->setText(QStringLiteral("元の調査"));
    h.record().modified = true;

    // Unsaved changes: No keeps everything.
    h.prompts.yesNoAnswers = {false};
    QVERIFY(dropOn(h.f().Chosamei, {a, b}));
    QTRY_COMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].caption, QStringLiteral("ファイルを開く"));
    QCOMPARE(h.prompts.shown[0].text, QStringLiteral("データが変更されています。続けますか？"));
    QCOMPARE(h.f().Chosamei->text(), QStringLiteral("元の調査"));
    QVERIFY(h.record().modified);

    h.prompts.shown.clear();
    h.prompts.yesNoAnswers = {true};
    QVERIFY(dropOn(h.f().R0[17], {a, b}));
    QTRY_COMPARE(h.prompts.shown.size(), 2);
    QCOMPARE(shownCaption(h), QStringLiteral("地下水検層 - ") + a);
    QVERIFY(!h.record().modified);
    QCOMPARE(h.prompts.shown[1].kind, QStringLiteral("inform"));
    QVERIFY(h.prompts.shown[1].text.contains(b));
    QVERIFY(!h.prompts.shown[1].text.contains(a));
    QCOMPARE(QString::fromStdString(h.window->fileCommands().recentFiles().front()), a);

    // A single file on the window itself, no question when nothing is unsaved.
    h.prompts.shown.clear();
    QVERIFY(dropOn(h.window.get(), {b}));
    QTRY_COMPARE(shownCaption(h), QStringLiteral("地下水検層 - ") + b);
    QVERIFY(h.prompts.shown.isEmpty());
  }

  // A CSV reads as CSV読み込み with its question; anything else is refused with a message
  // that names it, and nothing changes.
  void droppedTableAndRefusedFiles() {
    MainWindowHarness h;
    QVERIFY(h.start());
    const QString csv = writeText(h.path(QStringLiteral("t.CSV")), "No.,深度(m),投入前\r\n1,1.0,10.5\r\n2,2.0,11.5\r\n");
    QVERIFY(!csv.isEmpty());
    QVERIFY(dropOn(h.f().Bbdep[0], {csv}));
    QTRY_COMPARE(h.record().depths[1], 2.0f);
    QCOMPARE(h.record().resistivity[0][0], 10.5f);
    QCOMPARE(h.f().Bbdep[0]->text(), QStringLiteral("1.00"));
    // The grid holds data now: the question comes first, and No leaves the grid.
    const QString other = writeText(h.path(QStringLiteral("u.csv")), "1,5.0,20\r\n");
    h.prompts.shown.clear();
    h.prompts.yesNoAnswers = {false};
    QVERIFY(dropOn(h.f().R0[0], {other}));
    QTRY_COMPARE(h.prompts.shown.size(), 1);
    QCOMPARE(h.prompts.shown[0].kind, QStringLiteral("yesno"));
    QCOMPARE(h.record().depths[0], 1.0f);

    const MeasurementRecord before = h.record();
    const QString caption = shownCaption(h);
    const QString clm = QStringLiteral(KELVORA_EXAMPLES_DIR "/sample.CLM");
    const QString text = writeText(h.path(QStringLiteral("memo.txt")), "memo\r\n");
    const struct {
      QStringList files;
      QString named;
    } refused[] = {
        {{text}, text},
        {{clm}, clm},  // strata open in 地層区分, which says so
        {{h.dir.path()}, h.dir.path()},
        {{text, kSample}, kSample},
    };
    for (const auto& c : refused) {
      h.prompts.shown.clear();
      QVERIFY(dropOn(h.f().TxtKiji->viewport(), c.files));
      QTRY_COMPARE(h.prompts.shown.size(), 1);
      QCOMPARE(h.prompts.shown[0].kind, QStringLiteral("inform"));
      QVERIFY2(h.prompts.shown[0].text.contains(c.named), qPrintable(h.prompts.shown[0].text));
      QCOMPARE(shownCaption(h), caption);
      QCOMPARE(h.record().depths, before.depths);
      QCOMPARE(h.record().notes, before.notes);
    }
    QVERIFY(h.prompts.shown[0].text.contains(QStringLiteral("地層区分")));
    // A drag that carries no file is not the window's: the boxes keep their own text drops.
    QMimeData words;
    words.setText(QStringLiteral("1.5"));
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.f().Bbdep[3], &enter);
    QVERIFY(enter.isAccepted());  // accepted by the box itself
  }

  // In 地層区分 a stratum file, boring log or boring exchange XML opens as its 開く would.
  void droppedStrataOpenInTheStratumEditor() {
    QTemporaryDir folder;
    AppState state;
    state.appFolder = folder.path().toStdString();
    test::ScriptedPrompts prompts;
    FrmClm w(state, prompts);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString clm = QStringLiteral(KELVORA_EXAMPLES_DIR "/sample.CLM");
    auto* link = w.findChild<QLineEdit*>(QStringLiteral("ClmFName"));
    QVERIFY(dropOn(w.findChild<QLineEdit*>(QStringLiteral("SouDep_3")), {clm}));
    QTRY_COMPARE(state.record.layerDepths[0], 1.5f);
    QCOMPARE(state.record.layerNames[5], std::string("泥岩"));
    QCOMPARE(link->text(), QDir::toNativeSeparators(clm));

    const QString xml = QStringLiteral(KELVORA_FIXTURES_DIR "/strata/BED0400.XML");
    const QString kvx = kSample;
    prompts.shown.clear();
    QVERIFY(dropOn(&w, {kvx, xml}));
    QTRY_COMPARE(prompts.shown.size(), 1);
    QVERIFY(prompts.shown[0].text.contains(QDir::toNativeSeparators(kvx)));
    QVERIFY(prompts.shown[0].text.contains(QDir::toNativeSeparators(xml)));  // named as not opened
    QCOMPARE(link->text(), QDir::toNativeSeparators(clm));
    QCOMPARE(state.record.layerNames[5], std::string("泥岩"));

    prompts.shown.clear();
    QVERIFY(dropOn(link, {xml}));
    QTRY_COMPARE(link->text(), QDir::toNativeSeparators(xml));
    QVERIFY(state.record.layerDepths[0] > 0.0f);
  }

  // 印刷 → 解析図をファイルに保存: the filter chosen decides the type, and the name gets its
  // extension; the dialog starts beside the survey with its name.
  void chartSavedAsPdfPngOrSvg() {
    QTemporaryDir surveys;
    const QString survey = sampleCopy(surveys, QStringLiteral("現場A.KVX"));
    MainWindowHarness h;
    QVERIFY(h.start());
    h.prompts.fileAnswers = {survey};
    h.f().actOpen->trigger();
    const struct {
      int filter;
      QString typed, written;
      QByteArray magic;
    } cases[] = {
        {0, QStringLiteral("a.pdf"), QStringLiteral("a.pdf"), "%PDF-"},
        {1, QStringLiteral("b"), QStringLiteral("b.png"), "\x89PNG"},
        {2, QStringLiteral("c.PDF"), QStringLiteral("c.svg"), "<?xml"},
        {1, QStringLiteral("d.chart"), QStringLiteral("d.chart.png"), "\x89PNG"},
    };
    for (const auto& c : cases) {
      h.prompts.shown.clear();
      h.prompts.fileAnswers = {surveys.filePath(c.typed)};
      h.prompts.filterAnswers = {c.filter};
      h.f().actChartFile->trigger();
      QCOMPARE(h.prompts.shown.size(), 1);
      QCOMPARE(h.prompts.shown[0].caption, QStringLiteral("解析図をファイルに保存"));
      QCOMPARE(h.prompts.shown[0].text, surveys.filePath(QStringLiteral("現場A.pdf")));
      QCOMPARE(h.prompts.shown[0].filter, QStringLiteral("PDFファイル (*.pdf);;PNG画像 (*.png);;SVG画像 (*.svg)"));
      QFile out(surveys.filePath(c.written));
      QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(c.written));
      QVERIFY(out.read(c.magic.size()) == c.magic);
    }
    // An existing file is replaced only after Yes; No leaves it.
    const QString existing = surveys.filePath(QStringLiteral("a.pdf"));
    QVERIFY(writeText(existing, "old").size());
    h.prompts.shown.clear();
    h.prompts.fileAnswers = {existing};
    h.prompts.yesNoAnswers = {false};
    h.f().actChartFile->trigger();
    QCOMPARE(h.prompts.shown.last().kind, QStringLiteral("yesno"));
    QFile old(existing);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // A write that fails says where and why.
    h.prompts.shown.clear();
    const QString bad = surveys.filePath(QStringLiteral("missing/x.png"));
    h.prompts.fileAnswers = {bad};
    h.prompts.filterAnswers = {1};
    h.f().actChartFile->trigger();
    QCOMPARE(h.prompts.shown.last().kind, QStringLiteral("inform"));
    QVERIFY(h.prompts.shown.last().text.startsWith(QStringLiteral("ファイルを保存できませんでした。\n") + bad + "\n"));
    QVERIFY(h.prompts.shown.last().text.size() > (QStringLiteral("ファイルを保存できませんでした。\n") + bad + "\n").size());
    // A new survey is named after its survey name.
    h.f().actNew->trigger();
    h.record().surveyName = "道路/改良";
    h.prompts.shown.clear();
    h.f().actChartFile->trigger();
    QCOMPARE(QFileInfo(h.prompts.shown[0].text).fileName(), QStringLiteral("道路_改良.pdf"));
  }
};

QTEST_MAIN(TestMainDesktop)
#include "tst_main_desktop.moc"
