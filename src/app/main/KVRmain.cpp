#include "app/main/KVRmain.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>

#include "app/UserPrompts.h"
#include "app/chart/FrmView.h"
#include "app/exchange/FrmBorExchange.h"
#include "app/help/FrmHelp.h"
#include "app/help/frmAbout.h"
#include "app/main/AppStartUp.h"
#include "app/main/FileCommands.h"
#include "app/main/GridEditor.h"
#include "app/main/Messages.h"
#include "app/main/RowColumnCommands.h"
#include "app/main/TableCommands.h"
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
  rowColumn_ = std::make_unique<RowColumnCommands>(state_, f_, *editor_);
  files_ = std::make_unique<FileCommands>(state_, prompts_, f_, *editor_, *this);
  table_ = std::make_unique<TableCommands>(state_, prompts_, f_, *editor_, *files_, *this);
  connectCommands();
  showStartState();
  // Centred on the screen at its natural size.
  resize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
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
  const auto placeholder = [this](QAction* a, const QString& feature) {
    connect(a, &QAction::triggered, this, [this, feature] { notYetAvailable(feature); });
  };
  const auto openChart = [this] { openChartPreview(state_, prompts_, this); };
  connect(f_.actChart, &QAction::triggered, this, openChart);
  connect(f_.toolButtons[4], &QAction::triggered, this, openChart);
  placeholder(f_.actRecordSheet, QStringLiteral("測定記録"));
  placeholder(f_.toolButtons[5], QStringLiteral("測定記録"));
  placeholder(f_.actPrinter, QStringLiteral("プリンタ設定"));
  placeholder(f_.toolButtons[6], QStringLiteral("プリンタ設定"));
  placeholder(f_.actChartFormat, QStringLiteral("解析図書式設定"));
  placeholder(f_.toolButtons[7], QStringLiteral("解析図書式設定"));
  placeholder(f_.actStrata, QStringLiteral("地層区分"));
  placeholder(f_.toolButtons[8], QStringLiteral("地層区分"));
  const auto openExchange = [this] { openExchangeDialog(state_, prompts_, this); };
  connect(f_.actExchange, &QAction::triggered, this, openExchange);
  connect(f_.toolButtons[9], &QAction::triggered, this, openExchange);
  placeholder(f_.actOptions, QStringLiteral("オプション"));
  connect(f_.actHelp, &QAction::triggered, this, &KVRmain::showHelp);
  connect(f_.actAbout, &QAction::triggered, this, &KVRmain::showAbout);
}

// The windows of later work answer with this message until they exist.
void KVRmain::notYetAvailable(const QString& feature) {
  prompts_.inform(this, feature, messages::notYetAvailable(feature), PromptIcon::Information);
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

void KVRmain::closeEvent(QCloseEvent* event) {
  if (state_.record.modified && !prompts_.askYesNo(this, messages::kQuitCaption, messages::kQuitQuestion)) {
    event->ignore();
    return;
  }
  if (!state_.appFolder.empty()) {
    const QString path = settingsPath();
    const LineFileWrite w = writeSettings(path.toStdString(), state_.settings, state_.record, state_.modernOS);
    if (!w.write.ok) {
      prompts_.inform(this, messages::kQuitCaption, messages::settingsWriteFailed(path, w.write.reason),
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
