// The main window's grid refresh over a full viewport, and opening an 801-row survey into
// the window (read, recount, header, column headers, grid).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/UserPrompts.h"
#include "app/main/AppStartUp.h"
#include "app/main/FileCommands.h"
#include "app/main/GridEditor.h"
#include "app/main/KVRmain.h"
#include "core/record/MeasurementFile.h"

namespace {

using namespace kelvora;

// Answers every file dialog with one path and every question with Yes.
class FixedPrompts : public UserPrompts {
 public:
  QString path;
  bool askYesNo(QWidget*, const QString&, const QString&, PromptIcon) override { return true; }
  void inform(QWidget*, const QString&, const QString&, PromptIcon) override {}
  std::optional<QString> openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return path;
  }
  std::optional<QString> saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return path;
  }
  std::optional<QColor> chooseColor(QWidget*, const QColor&) override { return std::nullopt; }
  void printSetup(QWidget*) override {}
};

// A survey of 801 rows, every row and every time column measured.
QString writeFullSurvey(const QTemporaryDir& dir) {
  MeasurementRecord r;
  r.applyStartupDefaults();
  r.surveyName = "ベンチマーク";
  r.boringDepth = 401.0f;
  for (int row = 0; row <= kMaxRow; ++row) {
    r.depths[row] = 0.5f * float(row + 1);
    for (int c = 0; c < kTimeColumns; ++c) r.resistivity[row][c] = 5.0f + 0.01f * float((row * 7 + c * 3) % 97);
  }
  r.recountRows();
  const QString path = dir.filePath(QStringLiteral("full801.KVX"));
  writeMeasurementFile(path.toStdString(), r);
  return path;
}

struct Window {
  QTemporaryDir dir;
  AppState state;
  FixedPrompts prompts;
  std::unique_ptr<KVRmain> window;
  Window() {
    startApplication(state, dir.path().toStdString());
    window = std::make_unique<KVRmain>(state, prompts);
    window->show();
    prompts.path = writeFullSurvey(dir);
  }
};

void BM_RefreshGridFullViewport(benchmark::State& st) {
  Window w;
  w.window->fileCommands().openDocument();
  int top = 0;
  for (auto _ : st) {
    // A different row each time, so that every box's text changes.
    w.window->editor().setTopRow(top);
    w.window->editor().refreshGrid();
    top = (top + 7) % 700;
  }
}
BENCHMARK(BM_RefreshGridFullViewport)->Unit(benchmark::kMicrosecond);

void BM_OpenFullSurveyIntoWindow(benchmark::State& st) {
  Window w;
  for (auto _ : st) w.window->fileCommands().openDocument();
  st.counters["rows"] = double(w.state.record.lastRow + 1);
}
BENCHMARK(BM_OpenFullSurveyIntoWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
