// The Enter and arrow tables of the entry form, the scrolling at the viewport's edges and
// the automatic depth step, as pure functions.
#include <QtTest>

#include "app/main/GridNavigation.h"

using namespace kelvora;

namespace {

using K = BoxKind;
constexpr auto D = InputDirection::Down;
constexpr auto R = InputDirection::Right;

// One key press and the outcome navigate() must give for it. The rows of kCases fill the fields by
// position, so adding or moving a field here means changing each row. The box, key, shift and the
// four state fields are the input; consumed, target, scroll and grow are compared with the result.
struct NavCase {
  const char* name;
  BoxId box;
  NavKey key;
  bool shift;
  InputDirection direction;
  // Record row shown in viewport row 0. The viewport has rows 0 to 14, so a topRow of 786 puts
  // record row 800 in its last row.
  int topRow;
  // Last record row the Down arrow may scroll to. With 20, viewport row 14 scrolls at topRow 0 but
  // not at topRow 6, where 6 + 14 is already 20.
  int rowSpan;
  int labelledColumns;  // time columns 0..n-1 carry a label
  // False leaves the key to the box itself, as with Enter in TxtKiji; such rows expect no target,
  // no scroll and no growth.
  bool consumed;
  // Empty while consumed is true means the key is used up without naming a box, as when an arrow
  // scrolls at the viewport's edge or a key meets the end of the rows.
  std::optional<BoxId> target;
  int scroll;
  // True only beside a scroll of 1 caused by Enter; the Down arrow stays inside rowSpan. Enter
  // expects it even where rowSpan already reaches further, as with topRow 5 and rowSpan 30.
  bool grow;
};

// R0 boxes are numbered down each column, 15 to a column, so the index is column × 15 + viewport
// row. Index 17 is column 1, row 2, and Enter to the right adds 15 to reach 32. With labels on
// columns 0 to 5 only, index 77 (column 5, row 2) has no labelled column to its right and goes to
// Bbdep 3, the depth box of the next row. From row 14 that wrap expects Bbdep 14 and a scroll of
// 1, unless record row 800 is already in view.
const NavCase kCases[] = {
    // Enter along the header, the same in both directions.
    {"Chosamei Enter", {K::Chosamei}, NavKey::Enter, false, D, 0, 14, 10, true, BoxId{K::Bvno}, 0, false},
    {"bvno Enter", {K::Bvno}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::BVdep}, 0, false},
    {"BVdep Enter", {K::BVdep}, NavKey::Enter, false, D, 0, 14, 10, true, BoxId{K::GLHigt}, 0, false},
    {"GLHigt Enter", {K::GLHigt}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::CmbScl}, 0, false},
    {"CmbScl Enter", {K::CmbScl}, NavKey::Enter, false, D, 0, 14, 10, true, BoxId{K::TestDate}, 0, false},
    {"TestDate Enter", {K::TestDate}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::TestPsn}, 0, false},
    {"TestPsn Enter", {K::TestPsn}, NavKey::Enter, false, D, 0, 14, 10, true, BoxId{K::TxtKiji}, 0, false},
    {"TxtKiji Enter is a line break", {K::TxtKiji}, NavKey::Enter, false, D, 0, 14, 10, false, std::nullopt, 0, false},
    {"ZuBan1 Enter", {K::ZuBan1}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::Chosamei}, 0, false},
    {"Dno Enter does nothing", {K::Dno, 3}, NavKey::Enter, false, D, 0, 14, 10, false, std::nullopt, 0, false},
    // Water levels and labels.
    {"WL down", {K::WL, 4}, NavKey::Enter, false, D, 0, 14, 10, true, BoxId{K::Tm, 4}, 0, false},
    {"WL right", {K::WL, 4}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::WL, 5}, 0, false},
    {"WL9 right", {K::WL, 9}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::Tm, 0}, 0, false},
    {"Tm down", {K::Tm, 3}, NavKey::Enter, false, D, 7, 40, 10, true, BoxId{K::R0, 45}, 0, false},
    {"Tm right", {K::Tm, 3}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::Tm, 4}, 0, false},
    {"Tm9 right", {K::Tm, 9}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::Bbdep, 0}, 0, false},
    // Depth boxes.
    {"Bbdep down", {K::Bbdep, 1}, NavKey::Enter, false, D, 0, 14, 10, true, BoxId{K::Bbdep, 2}, 0, false},
    {"Bbdep right", {K::Bbdep, 6}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::R0, 6}, 0, false},
    {"Bbdep14 down scrolls", {K::Bbdep, 14}, NavKey::Enter, false, D, 0, 14, 10, true, BoxId{K::Bbdep, 14}, 1, true},
    {"Bbdep14 down at row 800", {K::Bbdep, 14}, NavKey::Enter, false, D, 786, 800, 10, true, std::nullopt, 0, false},
    // Resistivity boxes, direction down.
    {"R0 down", {K::R0, 32}, NavKey::Enter, false, D, 0, 14, 10, true, BoxId{K::R0, 33}, 0, false},
    {"R0 row 14 down scrolls", {K::R0, 44}, NavKey::Enter, false, D, 5, 30, 10, true, BoxId{K::R0, 44}, 1, true},
    {"R0 row 14 down at row 800", {K::R0, 44}, NavKey::Enter, false, D, 786, 800, 10, true, std::nullopt, 0, false},
    // Resistivity boxes, direction right.
    {"R0 right to labelled column", {K::R0, 17}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::R0, 32}, 0, false},
    {"R0 right past last label", {K::R0, 77}, NavKey::Enter, false, R, 0, 14, 6, true, BoxId{K::Bbdep, 3}, 0, false},
    {"R0 column 9 right", {K::R0, 137}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::Bbdep, 3}, 0, false},
    {"R0 row 14 right wraps and scrolls", {K::R0, 149}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::Bbdep, 14}, 1, true},
    {"R0 row 14 right at row 800", {K::R0, 149}, NavKey::Enter, false, R, 786, 800, 10, true, std::nullopt, 0, false},
    {"R0 row 14 right to labelled column stays", {K::R0, 14}, NavKey::Enter, false, R, 0, 14, 10, true, BoxId{K::R0, 29}, 0, false},
    // Arrows along the header.
    {"Chosamei Down", {K::Chosamei}, NavKey::Down, false, D, 0, 14, 10, true, BoxId{K::Bvno}, 0, false},
    {"Chosamei Up", {K::Chosamei}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::ZuBan1}, 0, false},
    {"bvno Up", {K::Bvno}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::Chosamei}, 0, false},
    {"BVdep Down", {K::BVdep}, NavKey::Down, false, D, 0, 14, 10, true, BoxId{K::GLHigt}, 0, false},
    {"BVdep Up", {K::BVdep}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::Bvno}, 0, false},
    {"GLHigt Down", {K::GLHigt}, NavKey::Down, false, D, 0, 14, 10, true, BoxId{K::CmbScl}, 0, false},
    {"GLHigt Up", {K::GLHigt}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::BVdep}, 0, false},
    {"CmbScl plain Down moves in its list", {K::CmbScl}, NavKey::Down, false, D, 0, 14, 10, false, std::nullopt, 0, false},
    {"CmbScl Shift+Down", {K::CmbScl}, NavKey::Down, true, D, 0, 14, 10, true, BoxId{K::TestDate}, 0, false},
    {"CmbScl Shift+Up", {K::CmbScl}, NavKey::Up, true, D, 0, 14, 10, true, BoxId{K::GLHigt}, 0, false},
    {"TestDate Down", {K::TestDate}, NavKey::Down, false, D, 0, 14, 10, true, BoxId{K::TestPsn}, 0, false},
    {"TestDate Up", {K::TestDate}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::CmbScl}, 0, false},
    {"TestPsn Down", {K::TestPsn}, NavKey::Down, false, D, 0, 14, 10, true, BoxId{K::WL, 0}, 0, false},
    {"TestPsn Up", {K::TestPsn}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::TestDate}, 0, false},
    {"ZuBan1 Down", {K::ZuBan1}, NavKey::Down, false, D, 0, 14, 10, true, BoxId{K::Chosamei}, 0, false},
    {"ZuBan1 Up", {K::ZuBan1}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::R0, 149}, 0, false},
    {"TxtKiji arrows stay in the notes", {K::TxtKiji}, NavKey::Down, false, D, 0, 14, 10, false, std::nullopt, 0, false},
    // Arrows in the grid.
    {"WL Down", {K::WL, 2}, NavKey::Down, false, D, 0, 14, 10, true, BoxId{K::Tm, 2}, 0, false},
    {"WL0 Up", {K::WL, 0}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::Bbdep, 14}, 0, false},
    {"WL Up", {K::WL, 3}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::R0, 44}, 0, false},
    {"Tm Down", {K::Tm, 2}, NavKey::Down, false, D, 0, 14, 10, true, BoxId{K::R0, 30}, 0, false},
    {"Tm Up", {K::Tm, 2}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::WL, 2}, 0, false},
    {"Bbdep Down", {K::Bbdep, 4}, NavKey::Down, false, D, 0, 14, 10, true, BoxId{K::Bbdep, 5}, 0, false},
    {"Bbdep Up", {K::Bbdep, 4}, NavKey::Up, false, D, 0, 14, 10, true, BoxId{K::Bbdep, 3}, 0, false},
    {"Bbdep14 Down within rowSpan", {K::Bbdep, 14}, NavKey::Down, false, D, 0, 20, 10, true, std::nullopt, 1, false},
    {"Bbdep14 Down at rowSpan", {K::Bbdep, 14}, NavKey::Down, false, D, 6, 20, 10, true, std::nullopt, 0, false},
    {"Bbdep0 Up scrolls", {K::Bbdep, 0}, NavKey::Up, false, D, 3, 20, 10, true, std::nullopt, -1, false},
    {"Bbdep0 Up at top", {K::Bbdep, 0}, NavKey::Up, false, D, 0, 20, 10, true, std::nullopt, 0, false},
    {"R0 Down", {K::R0, 20}, NavKey::Down, false, R, 0, 14, 10, true, BoxId{K::R0, 21}, 0, false},
    {"R0 Up", {K::R0, 20}, NavKey::Up, false, R, 0, 14, 10, true, BoxId{K::R0, 19}, 0, false},
    {"R0 row 14 Down within rowSpan", {K::R0, 59}, NavKey::Down, false, D, 0, 15, 10, true, std::nullopt, 1, false},
    {"R0 row 14 Down at rowSpan", {K::R0, 59}, NavKey::Down, false, D, 1, 15, 10, true, std::nullopt, 0, false},
    {"R0 row 0 Up scrolls", {K::R0, 60}, NavKey::Up, false, D, 1, 15, 10, true, std::nullopt, -1, false},
    {"R0 row 0 Up at top", {K::R0, 60}, NavKey::Up, false, D, 0, 15, 10, true, std::nullopt, 0, false},
    {"Dno arrows", {K::Dno, 5}, NavKey::Down, false, D, 0, 15, 10, false, std::nullopt, 0, false},
};

// Gives a target as kind/index for the failure messages. The kind appears as the enum's integer
// value, so reading a message means looking it up in BoxKind.
QString describe(const std::optional<BoxId>& b) {
  if (!b) return QStringLiteral("none");
  return QStringLiteral("%1/%2").arg(static_cast<int>(b->kind)).arg(b->index);
}

}  // namespace

// Checks navigate() and autoDepthStep() on plain values, without a window. The table covers each
// kind of box and the edges, a sweep covers the regular rows between them, and data rows cover the
// depth step.
class TestMainNavigation : public QObject {
  Q_OBJECT

 private slots:
  // QVERIFY2 returns from the function at the first failure, so the cases after a failing one are
  // not checked in that run.
  void keyTable() {
    for (const NavCase& c : kCases) {
      // Made anew for each case, so that no state carries over to the next one.
      NavState s;
      s.direction = c.direction;
      s.topRow = c.topRow;
      s.rowSpan = c.rowSpan;
      // Labels form a run from the left: labelledColumns 6 sets columns 0 to 5 and clears 6 to 9.
      for (int k = 0; k < 10; ++k) s.labelled[k] = k < c.labelledColumns;
      const NavResult r = navigate(c.box, c.key, c.shift, s);
      // Held in a variable because constData() points into it. It shows only the targets, so a
      // mismatch in consumed, scroll or growth is told by the failed expression and the case name.
      const QByteArray what = QByteArray(c.name) + ": target " + describe(r.target).toUtf8() + ", expected " +
                              describe(c.target).toUtf8();
      QVERIFY2(r.consumed == c.consumed, what.constData());
      QVERIFY2(r.target == c.target, what.constData());
      QVERIFY2(r.scroll == c.scroll, what.constData());
      QVERIFY2(r.growRowSpan == c.grow, what.constData());
    }
  }

  // Down-direction Enter from every depth box and every resistivity box of viewport rows
  // 0..13 goes to the box below in the same column.
  void enterDownEveryRow() {
    // Left at its defaults; the targets below hold only while the default direction is Down.
    NavState s;
    // Stops at 13 because row 14 has no box below it: in column 0, index 14 + 1 = 15 is already
    // row 0 of column 1.
    for (int i = 0; i < 14; ++i) {
      // The parentheses round the BoxId keep the macro from splitting its argument at the comma
      // inside the braces.
      QVERIFY(navigate({K::Bbdep, i}, NavKey::Enter, false, s).target == (BoxId{K::Bbdep, i + 1}));
      for (int c = 0; c < 10; ++c) {
        // Column 2, row 3 gives 2 × 15 + 3 = 33, and the box below is 34.
        const int k = c * 15 + i;
        QVERIFY(navigate({K::R0, k}, NavKey::Enter, false, s).target == (BoxId{K::R0, k + 1}));
      }
    }
  }

  // Qt Test pairs this with depthStep() by the _data suffix and runs that once per row. Streamed
  // values must have exactly the column's type, hence the f on the floats. Where fills is false,
  // depth is a filler that is not compared.
  void depthStep_data() {
    QTest::addColumn<int>("viewportRow");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<bool>("boxEmpty");
    QTest::addColumn<bool>("aboveEmpty");
    QTest::addColumn<float>("above");
    QTest::addColumn<float>("twoAbove");
    QTest::addColumn<bool>("fills");
    QTest::addColumn<float>("depth");
    // The step between the two depths above is repeated: 5.25 + (5.25 - 5.00) = 5.50.
    QTest::newRow("5.00, 5.25 -> 5.50") << 2 << 0 << true << false << 5.25f << 5.0f << true << 5.5f;
    QTest::newRow("10.00, 10.50 -> 11.00") << 5 << 0 << true << false << 10.5f << 10.0f << true << 11.0f;
    // Viewport row 1 at topRow 1 is record row 2, so the depth two above lies in record row 0,
    // outside the viewport, and still counts: 2.5 + 0.5 = 3.0.
    QTest::newRow("row two above scrolled out") << 1 << 1 << true << false << 2.5f << 2.0f << true << 3.0f;
    QTest::newRow("empty row two above counts as 0") << 3 << 0 << true << false << 4.0f << 0.0f << true << 8.0f;
    // Record row 5 has two rows above it, yet the top viewport row gets no step.
    QTest::newRow("viewport row 0 never") << 0 << 5 << true << false << 2.5f << 2.0f << false << 0.0f;
    // Record row 1 has a single row above it, so there is no difference to repeat.
    QTest::newRow("record row 1 never") << 1 << 0 << true << false << 2.5f << 0.0f << false << 0.0f;
    QTest::newRow("box already holds a depth") << 4 << 0 << false << false << 2.5f << 2.0f << false << 0.0f;
    QTest::newRow("box above empty") << 4 << 0 << true << true << 0.0f << 2.0f << false << 0.0f;
  }

  void depthStep() {
    QFETCH(int, viewportRow);
    QFETCH(int, topRow);
    QFETCH(bool, boxEmpty);
    QFETCH(bool, aboveEmpty);
    QFETCH(float, above);
    QFETCH(float, twoAbove);
    QFETCH(bool, fills);
    QFETCH(float, depth);
    const auto r = autoDepthStep(viewportRow, topRow, boxEmpty, aboveEmpty, above, twoAbove);
    // A mismatch returns here, so *r is read below only when it holds a value.
    QCOMPARE(r.has_value(), fills);
    if (fills) QCOMPARE(*r, depth);
  }
};

// Makes no application object, which is enough for functions that need neither widgets nor an
// event loop.
QTEST_APPLESS_MAIN(TestMainNavigation)
#include "tst_main_navigation.moc"
