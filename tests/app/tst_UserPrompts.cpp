/*
 * Runs the real file dialogs and message boxes behind QtUserPrompts and checks what they show and
 * return; the filter rewriting is checked on plain strings, without a dialog. A prompt call blocks
 * until its box closes, so each dialog test starts a repeating timer first. The timer's handler
 * runs inside the blocked call, finds the visible box, copies what it shows into the test's locals
 * and closes it. The comparisons come after the call returns. The file dialog's parts are looked
 * up by the object names of Qt's own dialog, so a native dialog would not be found.
 */
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

#include "app/UserPrompts.h"
#include "app/main/Messages.h"

using namespace kelvora;

// QtTest runs each slot once per row of the slot with the same name plus _data; a slot without one
// runs once.
class TestUserPrompts : public QObject {
  Q_OBJECT

 private slots:
  void fileFiltersMatchInAnyCase_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("lowerCaseName");  // must match the first widened pattern
    // Only the last bracket group is widened; the one before it is part of the description and
    // keeps its capitals.
    QTest::newRow("one pattern") << QString("地下水検層データ(*.KVX) (*.KVX)")
                                 << QString("地下水検層データ(*.KVX) (*.[Kk][Vv][Xx])") << QString("survey.kvx");
    // Entries are separated by ";;" and patterns by a space. Only letters become [Xx] pairs, so
    // *.* comes back unchanged.
    QTest::newRow("several entries and patterns")
        << QString("柱状 (*.BOR *.GAN);;すべてのファイル (*.*)")
        << QString("柱状 (*.[Bb][Oo][Rr] *.[Gg][Aa][Nn]);;すべてのファイル (*.*)") << QString("a.bor");
    QTest::newRow("a preset name") << QString("X (TS*.XML)") << QString("X ([Tt][Ss]*.[Xx][Mm][Ll])")
                                   << QString("ts001002.xml");
    // Text without brackets passes through untouched; the empty name ends the test after the
    // string comparison.
    QTest::newRow("no pattern") << QString("説明だけ") << QString("説明だけ") << QString();
  }
  void fileFiltersMatchInAnyCase() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QFETCH(QString, lowerCaseName);
    QCOMPARE(anyCaseFileFilter(filter), expected);
    if (lowerCaseName.isEmpty()) return;
    // Starts at the last '(' because a description can hold brackets of its own, then cuts at ')'
    // and at the first space: the first row gives *.[Kk][Vv][Xx].
    const QString firstPattern = expected.section('(', -1).section(')', 0, 0).section(' ', 0, 0);
    // The expression is anchored and case-sensitive, so survey.kvx matches only because the
    // letters were widened.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(firstPattern));
    QVERIFY(re.match(lowerCaseName).hasMatch());
  }

  // The real dialogs show each filter's description exactly, pattern text included, while
  // matching in any letter case.
  void dialogsShowTheDescriptions_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("shown");
    const QStringList measurement = {"地下水検層ファイル (*.KVX)", "すべてのファイル (*.*)"};
    QTest::newRow("open a measurement file") << messages::kMeasurementFilter << false << measurement;
    QTest::newRow("save a measurement file") << messages::kMeasurementFilter << true << measurement;
    // Of the doubled pattern, one copy stays visible as part of the description; the other does
    // the matching and must not show, widened or not.
    QTest::newRow("save the exchange file")
        << QString("交換ファイル (*.XML) (*.XML);;すべてのファイル (*.*) (*.*)") << true
        << QStringList{"交換ファイル (*.XML)", "すべてのファイル (*.*)"};
  }
  void dialogsShowTheDescriptions() {
    QFETCH(QString, filter);
    QFETCH(bool, save);
    QFETCH(QStringList, shown);
    QTemporaryDir dir;
    QStringList seen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
          for (int i = 0; i < types->count(); ++i) seen << types->itemText(i);
        // Rejecting makes the call return no name. It also hides the dialog, so a later tick skips
        // it and the entries are not collected twice.
        dialog->reject();
      }
    });
    poll.start(10);
    QtUserPrompts prompts;
    const auto chosen = save ? prompts.saveFileName(nullptr, QString(), dir.path(), filter)
                             : prompts.openFileName(nullptr, QString(), dir.path(), filter);
    QVERIFY(!chosen);
    QCOMPARE(seen, shown);
  }

  // Qt's own file dialog shows modification times as Japanese Windows does, in columns wide
  // enough for the names, sizes, types and times they hold (run at 1× and at 1.5×).
  void fileDialogShowsJapaneseTimesInColumnsThatFit() {
    QTemporaryDir dir;
    const QString name = QStringLiteral("地下水検層調査 No.12.KVX");
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1500 * 1024, 'x'));
    file.close();
    const QDateTime when(QDate(2026, 12, 20), QTime(9, 29, 41));
    // setFileTime needs an open file. ReadWrite keeps the content, where WriteOnly alone would
    // empty it, and setting the time after the writing is finished keeps it from being replaced.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    // The hour has no leading zero and the seconds are dropped: 9:29:41 becomes 9:29.
    QCOMPARE(fileDialogTime(when), QStringLiteral("2026/12/20 9:29"));

    QStringList texts;
    QList<int> sections;
    int headerLength = 0, viewWidth = 0;
    QFont font;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!list || !list->model()) continue;
        const QModelIndex root = list->rootIndex();
        if (list->model()->rowCount(root) < 1) continue;  // the folder is still being read
        // A tick that finds the row incomplete leaves the dialog open and tries again, so the
        // texts of the earlier try must go first.
        texts.clear();
        for (int c = 0; c < 4; ++c) texts << list->model()->index(0, c, root).data().toString();
        // The name can be there before the size; rejecting now would record a half-filled row.
        if (texts[1].isEmpty()) continue;
        sections.clear();
        for (int c = 0; c < 4; ++c) sections << list->header()->sectionSize(c);
        headerLength = list->header()->length();
        viewWidth = list->viewport()->width();
        font = list->font();
        dialog->reject();
      }
    });
    poll.start(20);
    QtUserPrompts prompts;
    QVERIFY(!prompts.openFileName(nullptr, QString(), dir.path(), messages::kMeasurementFilter));
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts[0], name);
    QCOMPARE(texts[3], QStringLiteral("2026/12/20 9:29"));
    // Measured in the list's own font, copied while the dialog was open. A text 120 pixels wide
    // needs a column of at least 128.
    const QFontMetrics fm(font);
    for (int c = 0; c < 4; ++c)
      QVERIFY2(sections[c] >= fm.horizontalAdvance(texts[c]) + 8,
               qPrintable(QStringLiteral("%1: %2 < %3").arg(texts[c]).arg(sections[c]).arg(fm.horizontalAdvance(texts[c]))));
    // At 1× all four columns show at once, beside the side bar.
    if (qgetenv("QT_SCALE_FACTOR").isEmpty()) QVERIFY2(headerLength <= viewWidth, qPrintable(QString::number(headerLength)));
  }

  // The save dialog's name box: empty when the preset is a folder (a new document), the file's
  // name when it is a file; the dialog starts in that folder either way.
  void saveDialogPreset_data() {
    QTest::addColumn<QString>("preset");  // relative to a temporary folder holding sub/
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("a folder") << "sub" << "" << "sub";
    // Only sub/ is created, so the preset must be taken as a file name although no such file
    // exists.
    QTest::newRow("a file") << "sub/survey.KVX" << "survey.KVX" << "sub";
  }
  void saveDialogPreset() {
    QFETCH(QString, preset);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // The folder row expects an empty name, so an empty start value would pass even if the name
    // box was never read.
    QString seenName = QStringLiteral("(no dialog)");
    QString seenFolder;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) seenName = edit->text();
        seenFolder = dialog->directory().absolutePath();
        dialog->reject();
      }
    });
    poll.start(10);
    QtUserPrompts prompts;
    QVERIFY(!prompts.saveFileName(nullptr, QString(), dir.filePath(preset), messages::kMeasurementFilter));
    QCOMPARE(seenName, name);
    QCOMPARE(seenFolder, QDir(dir.filePath(folder)).absolutePath());
  }

  // A stray Enter in a question presses its default button: No where Yes would drop work.
  void enterPressesTheDefaultButton_data() {
    QTest::addColumn<bool>("defaultNo");
    QTest::addColumn<bool>("answer");
    QTest::newRow("askYesNo") << false << true;
    QTest::newRow("askYesNoDefaultNo") << true << false;
  }
  void enterPressesTheDefaultButton() {
    QFETCH(bool, defaultNo);
    QFETCH(bool, answer);
    QTimer poll;
    bool pressed = false;
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || pressed || !box->isVisible()) return;
      // Set before the key is sent, so later ticks send no second Enter and the answer comes from
      // a single press. It also proves that a box appeared.
      pressed = true;
      QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start(10);
    QtUserPrompts real;
    UserPrompts& prompts = real;
    const QString caption = QStringLiteral("プログラムの終了");
    const bool yes = defaultNo ? prompts.askYesNoDefaultNo(nullptr, caption, messages::kQuitQuestion)
                               : prompts.askYesNo(nullptr, caption, messages::kQuitQuestion);
    QCOMPARE(yes, answer);
    QVERIFY(pressed);
  }
};

// Supplies main() with the application object the widgets need. The .moc include must follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestUserPrompts)
#include "tst_UserPrompts.moc"
