#include "app/strata/FrmClm.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ButtonKeys.h"
#include "app/FileDrops.h"
#include "app/UserPrompts.h"
#include "app/main/FileCommands.h"
#include "app/main/Messages.h"
#include "core/AppState.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/FileIO.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }
QString nativePath(const std::string& path) { return QDir::toNativeSeparators(qs(path)); }

const QString kCaption = QStringLiteral("地層区分");

// Each filter entry: the description the dialog shows, then its pattern.
const QString kOpenFilter = QStringLiteral(
    "すべてのファイル (*.*) (*.*);;地層区分ファイル (*.CLM) (*.CLM);;柱状Quarloファイル (*.BOR) (*.BOR);;"
    "岩盤柱状Quarloファイル (*.GAN) (*.GAN);;ボーリング交換用データ (*.XML) (*.XML)");
const QString kSaveFilter = QStringLiteral("地層区分ファイル (*.CLM) (*.CLM);;すべてのファイル (*.*) (*.*)");
const QString kUnsavedQuestion = QStringLiteral("地層区分が保存されていません。保存しますか？");

QString depthShown(float v) { return v == 0.0f ? QString() : qs(format(v, "0.00")); }

// Why 開く left the table as it was.
QString notReadText(const std::string& path, const StratumRead& r) {
  return messages::stratumNotReadReason(r) + QLatin1Char('\n') + nativePath(path) +
         QStringLiteral("\n地層区分とファイルの指定は変更していません。");
}

// What 開く could not take from a file it read.
QString partReadText(const std::string& path, const StratumRead& r) {
  return QStringLiteral("ファイルの一部しか読み込めませんでした。\n") + nativePath(path) + messages::stratumPartReadDetail(r);
}

QString changedText(bool lossless, int quotesReplaced) {
  QString text;
  if (!lossless) text = QStringLiteral("ファイルに書けない文字があったため、「?」に置き換えて保存しました。");
  if (quotesReplaced > 0) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QStringLiteral("文字の中の「\"」（%1か所）を「”」に置き換えて保存しました。").arg(quotesReplaced);
  }
  return text;
}

// The number a depth box stores for its text (typed in full-width digits too): the number, the
// leading number of a text that is none (0 without one), nothing for a number too large to hold.
std::optional<float> storedDepth(const QString& text) {
  const TypedNumber t = typedNumber(utf8(text));
  if (t.kind == TypedNumber::Kind::OutOfRange) return std::nullopt;
  return static_cast<float>(t.value);
}

QPushButton* button(const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

bool returningFocus(const QEvent* e) {
  const auto reason = static_cast<const QFocusEvent*>(e)->reason();
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

FrmClm::FrmClm(AppState& state, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts) {
  setObjectName(QStringLiteral("FrmClm"));
  setWindowTitle(kCaption);
  setModal(true);
  buildControls();
  pressButtonsOnEnter(this);
  fill();
  acceptFileDrops(*this, [this](const QStringList& files) { openDroppedFiles(files); });
}

void FrmClm::openDroppedFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  const QString first = files.first();
  const QString kind = upperSuffix(first);
  const bool known = kind == QLatin1String("CLM") || kind == QLatin1String("BOR") || kind == QLatin1String("GAN") ||
                     kind == QLatin1String("XML");
  if (!QFileInfo(first).isFile() || !known) {
    QString text = refusedDropText(first, QStringLiteral("この画面で開けるのは、地層区分ファイル (*.CLM)、柱状Quarloファイル (*.BOR)、岩盤柱状Quarloファイル (*.GAN)、"
                                                         "ボーリング交換用データ (*.XML) です。"));
    if (files.size() > 1) text += QStringLiteral("\n\n") + notOpenedText(files.mid(1));
    prompts_.inform(this, kCaption, text, PromptIcon::Warning);
    return;
  }
  if (!keepOrSaveLayers()) return;
  openStratumPath(first);
  if (files.size() > 1) prompts_.inform(this, kCaption, notOpenedText(files.mid(1)), PromptIcon::Information);
}

void FrmClm::buildControls() {
  ClmFName = new QLineEdit;
  ClmFName->setObjectName(QStringLiteral("ClmFName"));
  ClmFName->setMinimumWidth(420);
  auto* fileLabel = new QLabel(QStringLiteral("地層区分ファイル"));

  auto* rows = new QGridLayout;
  for (int r = 0; r < kEditorRows; ++r) {
    auto* no = new QLabel;
    no->setObjectName(QStringLiteral("LblNo_%1").arg(r));
    no->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* depth = new QLineEdit;
    depth->setObjectName(QStringLiteral("SouDep_%1").arg(r));
    depth->setAlignment(Qt::AlignRight);
    depth->setFixedWidth(90);
    auto* name = new QComboBox;
    name->setObjectName(QStringLiteral("Kubun_%1").arg(r));
    name->setEditable(true);
    // Free text: the box neither completes a name nor adds what was typed to its list.
    name->setCompleter(nullptr);
    name->setInsertPolicy(QComboBox::NoInsert);
    name->setMinimumWidth(240);
    no->setBuddy(depth);
    LblNo[static_cast<std::size_t>(r)] = no;
    SouDep[static_cast<std::size_t>(r)] = depth;
    Kubun[static_cast<std::size_t>(r)] = name;
    rows->addWidget(no, r + 1, 0);
    rows->addWidget(depth, r + 1, 1);
    rows->addWidget(name, r + 1, 2);
    connect(depth, &QLineEdit::textChanged, this, [this, r](const QString& text) {
      if (filling_) return;
      // A number too large to hold keeps the depth the box had when it was entered.
      float& stored = state_.record.layerDepths[static_cast<std::size_t>(slotOf(r))];
      stored = storedDepth(text).value_or(r == currentRow_ ? enteredDepth_ : stored);
    });
    connect(name, &QComboBox::editTextChanged, this, [this, r](const QString& text) {
      if (!filling_) state_.record.layerNames[static_cast<std::size_t>(slotOf(r))] = utf8(text);
    });
    depth->installEventFilter(this);
    name->installEventFilter(this);
    if (name->lineEdit()) name->lineEdit()->installEventFilter(this);
  }
  // The column captions lead to the current row's boxes (kept so in FocusIn): Alt+D is also
  // 削除's key, and going to row 1 on the way to 削除 would make row 1 the row deleted.
  depthCaption_ = new QLabel(QStringLiteral("深度（ｍ）(&D)"));
  depthCaption_->setBuddy(SouDep[0]);
  nameCaption_ = new QLabel(QStringLiteral("地層名 (&K)"));
  nameCaption_->setBuddy(Kubun[0]);
  rows->addWidget(depthCaption_, 0, 1);
  rows->addWidget(nameCaption_, 0, 2);
  rows->setColumnStretch(2, 1);

  CmdInDl[0] = button(QStringLiteral("CmdInDl_0"), QStringLiteral("挿入(&I)"));
  CmdInDl[1] = button(QStringLiteral("CmdInDl_1"), QStringLiteral("削除(&D)"));
  OptFNOsel[0] = new QRadioButton(QStringLiteral("1～10(&T)"));
  OptFNOsel[1] = new QRadioButton(QStringLiteral("11～20(&B)"));
  for (int p = 0; p < 2; ++p) {
    OptFNOsel[static_cast<std::size_t>(p)]->setObjectName(QStringLiteral("OptFNOsel_%1").arg(p));
    connect(OptFNOsel[static_cast<std::size_t>(p)], &QRadioButton::toggled, this, [this, p](bool on) {
      if (on) showPage(p);
    });
  }
  connect(CmdInDl[0], &QPushButton::clicked, this, &FrmClm::insertRow);
  connect(CmdInDl[1], &QPushButton::clicked, this, &FrmClm::deleteRow);
  auto* side = new QVBoxLayout;
  side->addWidget(CmdInDl[0]);
  side->addWidget(CmdInDl[1]);
  side->addSpacing(16);
  side->addWidget(OptFNOsel[0]);
  side->addWidget(OptFNOsel[1]);
  side->addStretch();

  CmdClear = button(QStringLiteral("CmdClear"), QStringLiteral("クリア(&C)"));
  CmdOpen = button(QStringLiteral("CmdOpen"), QStringLiteral("開く(&R)"));
  CmdNewSave[0] = button(QStringLiteral("CmdNewSave_0"), QStringLiteral("保存(&S)"));
  CmdNewSave[1] = button(QStringLiteral("CmdNewSave_1"), QStringLiteral("上書保存(&O)"));
  CmdCancel = button(QStringLiteral("CmdCancel"), QStringLiteral("閉じる(&Q)"));
  connect(CmdClear, &QPushButton::clicked, this, &FrmClm::clearTable);
  connect(CmdOpen, &QPushButton::clicked, this, &FrmClm::openStratumFile);
  connect(CmdNewSave[0], &QPushButton::clicked, this, [this] { saveStratumFile(false); });
  connect(CmdNewSave[1], &QPushButton::clicked, this, [this] { saveStratumFile(true); });
  connect(CmdCancel, &QPushButton::clicked, this, &FrmClm::reject);
  auto* bottom = new QHBoxLayout;
  for (QPushButton* b : {CmdClear, CmdOpen, CmdNewSave[0], CmdNewSave[1], CmdCancel}) bottom->addWidget(b);

  connect(ClmFName, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Typing a path links that file without reading it; the link is part of the measurement file.
    const std::string path = utf8(text);
    if (filling_ || path == state_.record.stratumFilePath) return;
    state_.record.stratumFilePath = path;
    state_.record.modified = true;
  });
  ClmFName->installEventFilter(this);

  auto* middle = new QHBoxLayout;
  middle->addLayout(rows, 1);
  middle->addSpacing(12);
  middle->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileLabel);
  layout->addWidget(ClmFName);
  layout->addSpacing(6);
  layout->addLayout(middle);
  note_ = new QLabel;
  note_->setObjectName(QStringLiteral("LblNote"));
  note_->setWordWrap(true);
  layout->addWidget(note_);
  layout->addSpacing(6);
  layout->addLayout(bottom);

  // Tab follows the rows, then the page controls and the buttons.
  QWidget* previous = ClmFName;
  auto chain = [&previous](QWidget* w) {
    QWidget::setTabOrder(previous, w);
    previous = w;
  };
  for (int r = 0; r < kEditorRows; ++r) {
    chain(SouDep[static_cast<std::size_t>(r)]);
    chain(Kubun[static_cast<std::size_t>(r)]);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{CmdInDl[0], CmdInDl[1], OptFNOsel[0], OptFNOsel[1], CmdClear,
                                                    CmdOpen, CmdNewSave[0], CmdNewSave[1], CmdCancel})
    chain(w);
}

void FrmClm::fill() {
  if (!state_.appFolder.empty()) {
    const NameListLoad load = loadNameList(state_.appFolder);
    names_ = load.names;
    if (load.created && !load.createWrite.ok) {
      prompts_.inform(parentWidget(), kCaption,
                      QStringLiteral("地層名の一覧ファイルを作れませんでした。\n%1\n%2")
                          .arg(nativePath(load.path), messages::failureReason(load.createWrite)),
                      PromptIcon::Warning);
    }
  } else {
    names_ = defaultNameList();
  }
  filling_ = true;
  rebuildNameLists();
  {
    const QSignalBlocker quiet(OptFNOsel[0]);
    OptFNOsel[0]->setChecked(true);
  }
  page_ = 0;
  showRows(true);
  ClmFName->setText(qs(state_.record.stratumFilePath));
  filling_ = false;
  currentRow_ = 0;
  SouDep[0]->setFocus(Qt::OtherFocusReason);
}

void FrmClm::rebuildNameLists() {
  QStringList items;
  for (const std::string& n : offeredNames(names_)) items << qs(n);
  const bool wasFilling = filling_;
  filling_ = true;
  for (QComboBox* c : Kubun) {
    const QString text = c->currentText();
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setEditText(text);
  }
  filling_ = wasFilling;
}

void FrmClm::showRows(bool withoutDepthEmpty) {
  const MeasurementRecord& rec = state_.record;
  for (int r = 0; r < kEditorRows; ++r) {
    const auto s = static_cast<std::size_t>(slotOf(r));
    const auto row = static_cast<std::size_t>(r);
    LblNo[row]->setText(qs(rowCaption(slotOf(r))));
    const bool hide = withoutDepthEmpty && rec.layerDepths[s] == 0.0f;
    // Read both before showing: showing the depth stores it back.
    const QString depth = depthShown(rec.layerDepths[s]);
    const QString name = hide ? QString() : qs(rec.layerNames[s]);
    SouDep[row]->setText(depth);
    Kubun[row]->setEditText(name);
  }
}

void FrmClm::showPage(int page) {
  page_ = page == 1 ? 1 : 0;
  {
    const QSignalBlocker quiet(OptFNOsel[static_cast<std::size_t>(page_)]);
    OptFNOsel[static_cast<std::size_t>(page_)]->setChecked(true);
  }
  showRows(false);
}

void FrmClm::insertRow() {
  insertLayerSlot(state_.record, slotOf(currentRow_));
  showPage(page_);
  focusDepthOfCurrentRow();
}

void FrmClm::deleteRow() {
  deleteLayerSlot(state_.record, slotOf(currentRow_));
  showPage(page_);
  focusDepthOfCurrentRow();
}

// After 挿入 and 削除 the row's depth box is entered afresh, its text selected, so that what is
// typed next replaces it (also when the box kept the focus, as with the access keys).
void FrmClm::focusDepthOfCurrentRow() {
  QLineEdit* e = SouDep[static_cast<std::size_t>(currentRow_)];
  e->setFocus(Qt::OtherFocusReason);
  enteredDepth_ = state_.record.layerDepths[static_cast<std::size_t>(slotOf(currentRow_))];
  e->selectAll();
  QTimer::singleShot(0, e, [e] {
    if (e->hasFocus()) e->selectAll();
  });
}

void FrmClm::clearTable() {
  if (!keepOrSaveLayers()) return;
  state_.record.clearLayers();
  for (int r = 0; r < kEditorRows; ++r) {
    SouDep[static_cast<std::size_t>(r)]->clear();
    Kubun[static_cast<std::size_t>(r)]->setEditText(QString());
  }
  ClmFName->clear();
  SouDep[0]->setFocus(Qt::OtherFocusReason);
}

std::string FrmClm::documentFolder() const {
  if (state_.currentPath.empty()) return {};
  // A document named without a folder lies in the working folder, as its reader takes it.
  const std::string folder = parentFolder(state_.currentPath);
  return folder.empty() ? std::string(".") : folder;
}

void FrmClm::showLinkText(const std::string& text) {
  const bool wasFilling = filling_;
  filling_ = true;
  ClmFName->setText(qs(text));
  filling_ = wasFilling;
}

void FrmClm::linkTo(const std::string& path) {
  if (path != state_.record.stratumFilePath) {
    state_.record.stratumFilePath = path;
    state_.record.modified = true;
  }
  showLinkText(path);
}

void FrmClm::note(const QString& text) { note_->setText(text); }

void FrmClm::openStratumFile() {
  if (!keepOrSaveLayers()) return;
  const std::string linked = resolveStratumLink(state_.record.stratumFilePath, documentFolder());
  const QString folder = linked.empty() ? surveyFolder(state_) : QFileInfo(qs(linked)).absolutePath();
  const auto chosen = prompts_.openFileName(this, QString(), folder, kOpenFilter);
  if (!chosen) return;
  openStratumPath(*chosen);
}

void FrmClm::openStratumPath(const QString& chosen) {
  const std::string path = utf8(chosen);
  // Read into a copy first: a file that cannot be read leaves the table and the link as they were.
  MeasurementRecord read;
  read.clearLayers();
  const StratumRead r = readStratumFile(path, read);
  if (!r.tableRead()) {
    prompts_.inform(this, kCaption, notReadText(path, r), PromptIcon::Warning);
    return;
  }
  state_.record.layerDepths = read.layerDepths;
  state_.record.layerNames = read.layerNames;
  linkTo(path);
  {
    const QSignalBlocker quiet(OptFNOsel[0]);
    OptFNOsel[0]->setChecked(true);
  }
  page_ = 0;
  showRows(true);
  SouDep[0]->setFocus(Qt::OtherFocusReason);
  if (!r.whole()) prompts_.inform(this, kCaption, partReadText(path, r), PromptIcon::Warning);
}

bool FrmClm::saveStratumFile(bool overwrite) {
  MeasurementRecord& rec = state_.record;
  const std::string linked = resolveStratumLink(rec.stratumFilePath, documentFolder());
  const StratumSaveStart start = startStratumSave(rec.stratumFilePath, linked, overwrite);
  std::string target = start.path;
  if (start.askName) {
    const QString preset = start.path.empty() ? surveyFolder(state_) : qs(start.path);
    const auto chosen = prompts_.saveFileName(this, QString(), preset, kSaveFilter);
    if (!chosen || chosen->isEmpty()) return false;
    target = clmSaveName(utf8(*chosen));
    // The extension rule can turn the confirmed name into another file: ask before replacing
    // one that is not the file linked now.
    if (fileExists(target) && !sameFile(target, linked) &&
        !prompts_.askYesNoDefaultNo(this, kCaption,
                                    QStringLiteral("%1 は既にあります。\n置き換えますか？").arg(nativePath(target)),
                                    PromptIcon::Warning)) {
      return false;
    }
  }
  // Names the file cannot hold are named before anything is written.
  if (const std::vector<int> unheld = unencodableLayerSlots(rec); !unheld.empty()) {
    QStringList labels;
    for (const int slot : unheld) {
      labels << QStringLiteral("地層名 %1 行目（%2）").arg(slot + 1).arg(qs(rec.layerNames[static_cast<std::size_t>(slot)]));
    }
    if (!prompts_.askYesNo(this, kCaption, messages::unencodableQuestion(labels), PromptIcon::Warning)) return false;
  }
  const StratumWrite w = writeStratumFile(target, rec);
  if (!w.write.ok) {
    prompts_.inform(this, kCaption,
                    QStringLiteral("地層区分ファイルを書き込めませんでした。\n%1\n%2\n地層区分は保存されていません。")
                        .arg(nativePath(target), messages::failureReason(w.write)),
                    PromptIcon::Critical);
    return false;
  }
  // Written over the linked file (上書保存, or the same file chosen again): the link stays as
  // stored, a path relative to the survey included; another file becomes the link.
  if (!sameFile(target, linked)) linkTo(target);
  if (const QString text = changedText(true, w.quotesReplaced); !text.isEmpty())
    prompts_.inform(this, kCaption, text, PromptIcon::Information);
  return true;
}

bool FrmClm::keepOrSaveLayers() {
  if (layersHeldByLinkedFile(state_.record, documentFolder())) return true;
  switch (prompts_.askYesNoCancel(this, kCaption, kUnsavedQuestion)) {
    case PromptAnswer::Yes: return saveStratumFile(false);
    case PromptAnswer::No: return true;
    case PromptAnswer::Cancel: break;
  }
  return false;
}

void FrmClm::reject() {
  // A name typed into the box that still has the focus counts as used.
  if (const auto c = controlOf(focusWidget()); c && c->kind == ClmControl::Kind::Kubun) leaveName(c->row);
  if (!keepOrSaveLayers()) return;
  if (!state_.appFolder.empty()) {
    const NameListWrite w = saveNameList(state_.appFolder, names_);
    if (!w.write.ok) {
      prompts_.inform(this, kCaption,
                      QStringLiteral("地層名の一覧ファイルを書き込めませんでした。\n%1\n%2")
                          .arg(nativePath(w.path), messages::failureReason(w.write)),
                      PromptIcon::Warning);
    } else if (const QString text = changedText(w.lossless, w.quotesReplaced); !text.isEmpty()) {
      prompts_.inform(this, kCaption, QStringLiteral("地層名の一覧ファイル：") + text, PromptIcon::Information);
    }
  }
  QDialog::reject();
}

void FrmClm::leaveDepth(int row) {
  QLineEdit* e = SouDep[static_cast<std::size_t>(row)];
  const TypedNumber t = typedNumber(utf8(e->text()));
  // A number is shown in "0.00" (also when typed in full-width digits); other text stays as
  // typed, except a number too large to hold, which gives way to the depth kept.
  if (t.kind == TypedNumber::Kind::Number) {
    e->setText(qs(format(static_cast<float>(t.value), "0.00")));
    return;
  }
  if (t.kind == TypedNumber::Kind::Empty) return;
  // Text that does not read as a number (also "6.806.00", two numbers run together) shows the
  // depth stored for it, and says so, as the main grid does.
  const QString typed = e->text();
  const QString shown = depthShown(state_.record.layerDepths[static_cast<std::size_t>(slotOf(row))]);
  e->setText(shown);
  note(t.kind == TypedNumber::Kind::OutOfRange ? messages::numberOutOfRangeNote(typed, shown)
                                               : messages::notANumberNote(typed, shown));
}

void FrmClm::leaveName(int row) {
  const std::string text = utf8(Kubun[static_cast<std::size_t>(row)]->currentText());
  if (text.empty() || text == names_[0]) return;
  useLayerName(names_, text);
  rebuildNameLists();
}

std::optional<ClmControl> FrmClm::controlOf(QObject* w) const {
  if (!w) return std::nullopt;
  if (w == ClmFName) return ClmControl{ClmControl::Kind::ClmFName, 0};
  for (int r = 0; r < kEditorRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (w == SouDep[i]) return ClmControl{ClmControl::Kind::SouDep, r};
    if (w == Kubun[i] || w == Kubun[i]->lineEdit()) return ClmControl{ClmControl::Kind::Kubun, r};
  }
  return std::nullopt;
}

QWidget* FrmClm::widgetOf(const ClmControl& c) const {
  const auto i = static_cast<std::size_t>(c.row);
  switch (c.kind) {
    case ClmControl::Kind::SouDep: return SouDep[i];
    case ClmControl::Kind::Kubun: return Kubun[i];
    case ClmControl::Kind::ClmFName: return ClmFName;
    case ClmControl::Kind::OptFNOsel: return OptFNOsel[i];
  }
  return nullptr;
}

bool FrmClm::eventFilter(QObject* watched, QEvent* event) {
  const auto c = controlOf(watched);
  if (!c) return false;
  // The name box and its line edit both see the keys; the focus events come to the box.
  const bool innerEdit = c->kind == ClmControl::Kind::Kubun && watched != Kubun[static_cast<std::size_t>(c->row)];
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
      ClmKey k;
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: k = ClmKey::Enter; break;
        case Qt::Key_Down: k = ClmKey::Down; break;
        case Qt::Key_Up: k = ClmKey::Up; break;
        default: return false;
      }
      if (const auto to = clmFocusStep(*c, k)) {
        widgetOf(*to)->setFocus(Qt::TabFocusReason);
        return true;
      }
      return k == ClmKey::Enter;  // Enter is consumed everywhere here
    }
    case QEvent::FocusIn: {
      if (innerEdit || returningFocus(event)) return false;
      if (c->kind != ClmControl::Kind::ClmFName) {
        currentRow_ = c->row;
        depthCaption_->setBuddy(SouDep[static_cast<std::size_t>(c->row)]);
        nameCaption_->setBuddy(Kubun[static_cast<std::size_t>(c->row)]);
      }
      if (c->kind == ClmControl::Kind::SouDep) enteredDepth_ = state_.record.layerDepths[static_cast<std::size_t>(slotOf(c->row))];
      QLineEdit* e = c->kind == ClmControl::Kind::SouDep ? SouDep[static_cast<std::size_t>(c->row)]
                     : c->kind == ClmControl::Kind::Kubun ? Kubun[static_cast<std::size_t>(c->row)]->lineEdit()
                                                          : ClmFName;
      if (e) {
        e->selectAll();
        // A mouse click places the caret after the focus arrives; select again once it has.
        QTimer::singleShot(0, e, [e] {
          if (e->hasFocus() || (e->parentWidget() && e->parentWidget()->hasFocus())) e->selectAll();
        });
      }
      return false;
    }
    case QEvent::FocusOut:
      if (innerEdit || returningFocus(event)) return false;
      if (c->kind == ClmControl::Kind::SouDep) leaveDepth(c->row);
      if (c->kind == ClmControl::Kind::Kubun) leaveName(c->row);
      return false;
    default:
      return false;
  }
}

void openStratumEditor(AppState& state, UserPrompts& prompts, QWidget* parent) {
  FrmClm editor(state, prompts, parent);
  editor.exec();
}

}  // namespace kelvora
