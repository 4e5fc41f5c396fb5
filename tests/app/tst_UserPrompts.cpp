#include <QtTest>

#include "app/UserPrompts.h"

using namespace kelvora;

class TestUserPrompts : public QObject {
  Q_OBJECT

 private slots:
  void fileFiltersMatchInAnyCase_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("lowerCaseName");  // must match the first widened pattern
    QTest::newRow("one pattern") << QString("地下水検層データ(*.KVX) (*.KVX)")
                                 << QString("地下水検層データ(*.KVX) (*.[Kk][Vv][Xx])") << QString("survey.kvx");
    QTest::newRow("several entries and patterns")
        << QString("柱状 (*.BOR *.GAN);;すべてのファイル (*.*)")
        << QString("柱状 (*.[Bb][Oo][Rr] *.[Gg][Aa][Nn]);;すべてのファイル (*.*)") << QString("a.bor");
    QTest::newRow("a preset name") << QString("X (TS*.XML)") << QString("X ([Tt][Ss]*.[Xx][Mm][Ll])")
                                   << QString("ts001002.xml");
    QTest::newRow("no pattern") << QString("説明だけ") << QString("説明だけ") << QString();
  }
  void fileFiltersMatchInAnyCase() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QFETCH(QString, lowerCaseName);
    QCOMPARE(anyCaseFileFilter(filter), expected);
    if (lowerCaseName.isEmpty()) return;
    const QString firstPattern = expected.section('(', -1).section(')', 0, 0).section(' ', 0, 0);
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(firstPattern));
    QVERIFY(re.match(lowerCaseName).hasMatch());
  }
};

QTEST_MAIN(TestUserPrompts)
#include "tst_UserPrompts.moc"
