// The program's start-up around the window: Qt's Japanese texts, the face names of the
// charts, and the settings file of the application folder found in any letter case.
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main/AppStartUp.h"
#include "core/record/SettingsFile.h"
#include "core/text/FileIO.h"

using namespace kelvora;

// Checks the start-up steps one at a time: the Japanese support on the running application, the
// font substitutions, and startApplication() filling an AppState from a folder. The two settings
// tests each use a temporary folder of their own, so neither sees the other's file.
class TestMainStartUp : public QObject {
  Q_OBJECT

 private slots:
  void japaneseStandardButtons() {
    // Installed before the message box is made, so that its standard buttons are created with the
    // Japanese texts in place.
    QVERIFY(installJapaneseSupport(*qApp));
    QMessageBox box(QMessageBox::Question, QStringLiteral("c"), QStringLiteral("t"),
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
  }

  void japaneseFaceNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("face");
    QTest::newRow("P gothic") << "ＭＳ Ｐゴシック" << "IPAPGothic";
    QTest::newRow("gothic") << "ＭＳ ゴシック" << "IPAGothic";
    QTest::newRow("mincho") << "ＭＳ 明朝" << "IPAMincho";
    QTest::newRow("P mincho") << "ＭＳ Ｐ明朝" << "IPAPMincho";
  }

  void japaneseFaceNames() {
    QFETCH(QString, name);
    QFETCH(QString, face);
    insertJapaneseFontSubstitutions();
    // QFontInfo reports the font actually matched, not the one asked for, so the IPA fonts must be
    // installed where this runs.
    QCOMPARE(QFontInfo(QFont(name)).family(), face);
  }

  void settingsFoundInAnyLetterCase() {
    QTemporaryDir dir;
    // The lower-case name matters on a file system that tells letter case apart, where only a
    // search ignoring case finds it.
    QVERIFY(writeLineFile(joinPath(dir.path().toStdString(), "kvrset.ini"), {"Scale=1/250", "Jikan0=前"}).write.ok);
    AppState state;
    const StartUpResult r = startApplication(state, dir.path().toStdString());
    QVERIFY(r.settingsFound);
    QCOMPARE(state.record.scaleDenominator, 250.0f);
    QCOMPARE(state.record.scaleText, std::string("1/250"));
    QCOMPARE(state.record.timeLabels[0], std::string("前"));
    QCOMPARE(state.appFolder, dir.path().toStdString());
    // The file is written back where it was found.
    QCOMPARE(settingsFilePath(state.appFolder), joinPath(dir.path().toStdString(), "kvrset.ini"));
  }

  void noSettingsFileGivesDefaults() {
    QTemporaryDir dir;
    AppState state;
    const StartUpResult r = startApplication(state, dir.path().toStdString());
    QVERIFY(!r.settingsFound);
    QCOMPARE(state.record.scaleText, std::string("1/200"));
    QCOMPARE(state.record.timeLabels[9], std::string("240分後"));
    QCOMPARE(state.record.format.resistivityUnit, std::string("kΩ･cm"));
    // Filling in the defaults must not count as an edit.
    QVERIFY(!state.record.modified);
    // With no file to find, the path falls back to the standard name in the application folder.
    QCOMPARE(settingsFilePath(state.appFolder), joinPath(dir.path().toStdString(), kSettingsFileName));
  }
};

// Creates the application object that qApp, the message box and the font lookup need.
QTEST_MAIN(TestMainStartUp)
#include "tst_main_startup.moc"
