#include "app/main/KVRmain.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QMenuBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "app/ButtonKeys.h"
#include "app/FileDrops.h"
#include "app/UserPrompts.h"
#include "app/chart/FrmView.h"
#include "app/dialogs/FrmPDialog.h"
#include "app/dialogs/FrmGrOption.h"
#include "app/dialogs/FrmSettei.h"
#include "app/delivery/FrmDelivery.h"
#include "app/exchange/FrmBorExchange.h"
#include "app/help/FrmHelp.h"
#include "app/help/frmAbout.h"
#include "app/strata/FrmClm.h"
#include "app/main/AppStartUp.h"
#include "app/main/FileCommands.h"
#include "app/main/GridEditor.h"
#include "app/main/Messages.h"
#include "app/main/RowColumnCommands.h"
#include "app/main/TableCommands.h"
#include "app/sheet/DataSheet.h"
#include "core/AppState.h"
#include "core/record/FixedTables.h"
#include "core/record/SettingsFile.h"
#include "core/text/FileIO.h"
#include "core/text/NumberText.h"

// The toolbar pictures live in the library; a static library needs its resources pulled in.
static void initResources() { Q_INIT_RESOURCE(kelvora); }

namespace kelvora {

KVRmain::KVRmain(AppState& state, UserPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), state_(state), prompts_(prompts) {
  initResources();
  f_ = buildMainForm(*this);
  setObjectName(QStringLiteral("KVRmain"));
  setWindowTitle(messages::kProgramTitle);
  editor_ = std::make_unique<GridEditor>(state_, f_);
  rowColumn_ = std::make_unique<RowColumnCommands>(state_, prompts_, f_, *editor_);
  files_ = std::make_unique<FileCommands>(state_, prompts_, f_, *editor_, *this);
  table_ = std::make_unique<TableCommands>(state_, prompts_, f_, *editor_, *files_, *this);
  connectCommands();
  pressButtonsOnEnter(this);
  showStartState();
  fitToScreen();
  // Every change of `modified` happens while an event is handled (a key, a click, a command,
  // a dialog's button): looking once the loop has handled its events catches all of them,
  // whichever window or rule set the flag.
  acceptFileDrops(*this, [this](const QStringList& files) { openDroppedFiles(files); });
  if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance(thread())) {
    connect(events, &QAbstractEventDispatcher::aboutToBlock, this, &KVRmain::showModifiedMark);
    connect(events, &QAbstractEventDispatcher::awake, this, &KVRmain::showModifiedMark);
  }
}

void KVRmain::openDroppedFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  const QString first = files.first();
  const QString kind = upperSuffix(first);
  const bool isFile = QFileInfo(first).isFile();
  if (isFile && kind == QLatin1String("KVX")) {
    if (!files_->openDroppedFile(first)) return;
  } else if (isFile && kind == QLatin1String("CSV")) {
    table_->importCsvFrom(first);
  } else {
    QString text = refusedDropText(
        first, QStringLiteral("この画面で開けるのは、地下水検層ファイル (*.KVX) と、表に読み込むCSVファイル (*.CSV) です。\n"
                              "地層区分ファイル・柱状Quarloファイル・ボーリング交換用データは、［編集］-［地層区分］の画面にドロップしてください。"));
    if (files.size() > 1) text += QStringLiteral("\n\n") + notOpenedText(files.mid(1));
    prompts_.inform(this, messages::kOpenCaption, text, PromptIcon::Warning);
    return;
  }
  if (files.size() > 1) prompts_.inform(this, messages::kOpenCaption, notOpenedText(files.mid(1)), PromptIcon::Information);
}

void KVRmain::showModifiedMark() {
  if (isWindowModified() != state_.record.modified) setWindowModified(state_.record.modified);
}

// Centred on the screen at the form's natural size, or at the screen's available area when
// that is smaller (the form then scrolls inside the window).
void KVRmain::fitToScreen() {
  QWidget* content = f_.FormScroll->widget();
  QSize natural = content->sizeHint().expandedTo(content->minimumSizeHint());
  natural.rheight() += menuBar()->sizeHint().height() + f_.Toolbar1->sizeHint().height() +
                       f_.StatusBar1->sizeHint().height();
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    resize(natural);
    return;
  }
  const QRect area = screen->availableGeometry();
  // The frame the window manager adds is known only once the window is shown: until then
  // leave room for a title bar and borders.
  const QSize known = frameGeometry().size() - geometry().size();
  const QSize frame = known.width() > 0 || known.height() > 0 ? known : QSize(16, 40);
  const QSize size = natural.boundedTo(area.size() - frame);
  // A window that could not show the whole form gets room for the scroll bars.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  QSize withBars = size;
  if (size.height() < natural.height()) withBars.rwidth() = std::min(size.width() + bar, area.width() - frame.width());
  if (size.width() < natural.width()) withBars.rheight() = std::min(size.height() + bar, area.height() - frame.height());
  resize(withBars);
  move(area.x() + (area.width() - withBars.width() - frame.width()) / 2,
       area.y() + (area.height() - withBars.height() - frame.height()) / 2);
}

KVRmain::~KVRmain() = default;

void KVRmain::showStartState() {
  {
    // Filling the list is not typing a scale.
    const QSignalBlocker quiet(f_.CmbScl);
    for (std::string_view s : kScaleChoices) f_.CmbScl->addItem(QString::fromUtf8(s.data(), qsizetype(s.size())));
  }
  f_.User1->setText(QString::fromUtf8(kCreditText.data(), qsizetype(kCreditText.size())));
  f_.LblUnit->setText(QString::fromStdString(state_.record.format.resistivityUnit));
  editor_->showText({BoxKind::CmbScl}, QStringLiteral("1/") + QString::fromStdString(format(state_.record.scaleDenominator, "0")));
  editor_->showText({BoxKind::Chosamei}, QString());
  f_.ChkZuIchi->setChecked(state_.settings.titleOnTop != 0);
  files_->resetDocument();
}

void KVRmain::connectCommands() {
  connect(f_.actQuit, &QAction::triggered, this, &QWidget::close);
  const auto openChart = [this] { openChartPreview(state_, prompts_, this); };
  connect(f_.actChart, &QAction::triggered, this, openChart);
  connect(f_.toolButtons[4], &QAction::triggered, this, openChart);
  connect(f_.actChartFile, &QAction::triggered, this, [this] { saveChartToFile(state_, prompts_, this); });
  connect(f_.actRecordSheet, &QAction::triggered, this, [this] { openRecordSheet(state_, prompts_, this); });
  connect(f_.toolButtons[5], &QAction::triggered, this, [this] { openRecordSheet(state_, prompts_, this); });
  const auto openPrinter = [this] { openPrinterSettings(state_, prompts_, this); };
  connect(f_.actPrinter, &QAction::triggered, this, openPrinter);
  connect(f_.toolButtons[6], &QAction::triggered, this, openPrinter);
  const auto openFormat = [this] { openChartFormatDialog(state_, prompts_, this); };
  connect(f_.actChartFormat, &QAction::triggered, this, openFormat);
  connect(f_.toolButtons[7], &QAction::triggered, this, openFormat);
  const auto openStrata = [this] { openStratumEditor(state_, prompts_, this); };
  connect(f_.actStrata, &QAction::triggered, this, openStrata);
  connect(f_.toolButtons[8], &QAction::triggered, this, openStrata);
  const auto openExchange = [this] { openExchangeDialog(state_, prompts_, this); };
  connect(f_.actExchange, &QAction::triggered, this, openExchange);
  connect(f_.toolButtons[9], &QAction::triggered, this, openExchange);
  connect(f_.actOptions, &QAction::triggered, this, [this] {
    openOptionsDialog(state_, prompts_, this);
    f_.LblUnit->setText(QString::fromStdString(state_.record.format.resistivityUnit));
  });
  connect(f_.actDelivery, &QAction::triggered, this, [this] {
    FrmDelivery dialog(state_, prompts_, this);
    dialog.exec();
  });
  connect(f_.actHelp, &QAction::triggered, this, &KVRmain::showHelp);
  connect(f_.actAbout, &QAction::triggered, this, &KVRmain::showAbout);
}

void KVRmain::showHelp() {
  if (!help_) {
    help_ = new FrmHelp(helpReadmeFolders(state_), this);
    help_->setAttribute(Qt::WA_DeleteOnClose);
  }
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void KVRmain::showAbout() {
  frmAbout about(prompts_, this);
  about.exec();
}

QString KVRmain::settingsPath() const { return QString::fromStdString(settingsFilePath(state_.appFolder)); }

void KVRmain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (fitted_) return;
  fitted_ = true;
  // The window was fitted before it was shown, with room for a frame as large as window
  // managers draw. Once the real frame is known, fit again only when the framed window runs
  // beyond the screen's available area: moving a window the user already sees is worse than
  // a few pixels off centre.
  QTimer::singleShot(300, this, [this] {
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0) return;
    const QScreen* screen = this->screen();
    if (screen && !screen->availableGeometry().contains(frameGeometry())) fitToScreen();
  });
}

void KVRmain::closeEvent(QCloseEvent* event) {
  if (state_.record.modified && !prompts_.askYesNoDefaultNo(this, messages::kQuitCaption, messages::kQuitQuestion)) {
    event->ignore();
    return;
  }
  if (!state_.appFolder.empty()) {
    const QString path = settingsPath();
    ensurePrinterStartedUp(state_);  // the printer keys hold what start-up would have found
    const LineFileWrite w = writeSettings(path.toStdString(), state_.settings, state_.record, state_.modernOS);
    if (!w.write.ok) {
      prompts_.inform(this, messages::kQuitCaption, messages::settingsWriteFailed(path, w.write),
                      PromptIcon::Warning);
    } else if (!w.lossless) {
      prompts_.inform(this, messages::kQuitCaption, messages::settingsWriteChangedText(), PromptIcon::Information);
    }
  }
  // The modeless windows (help, exchange) close with the main window.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w->isWindow() && w->isVisible()) w->close();
  }
  event->accept();
}

}  // namespace kelvora
