/*
 * Builds the two-page data-exchange dialog, moves values between its boxes and the shared
 * AppState, and writes the XML sheet with an optional PDF and management-file entry. Opening runs
 * from defaults through the memory file to the boxes; export and finish both start by collecting
 * the boxes back into the state, so later steps read the state rather than the widgets. Export
 * puts its questions before the first write and undoes the XML if the PDF fails. Keys and focus
 * changes in the fields pass through one event filter, which asks exchangeFocusStep where to go.
 */
#include "app/exchange/FrmBorExchange.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ButtonKeys.h"
#include "app/QtText.h"
#include "app/UserPrompts.h"
#include "app/main/FileCommands.h"
#include "app/main/Messages.h"
#include "app/main/RowsInUse.h"
#include "core/AppState.h"
#include "core/exchange/DeliveryNames.h"
#include "core/exchange/ExchangeXml.h"
#include "core/exchange/ManagementFile.h"
#include "core/dialogs/OptionsForm.h"
#include "core/text/NumberText.h"
#include "core/exchange/DeliveryPdf.h"

namespace kelvora {
namespace {

const char* const kCaption = "データ交換用XMLファイル作成";

// The labels the user knows the fields by, for naming them in a message.
QString fieldLabel(const SheetField& f) {
  // Position in these tables is the index into titleInfo and testInfo, so a label has to stay at
  // its field's number: entry 10 of the first is 標高, the box the carried-over check looks at.
  static const char* const kTitleLabels[kTitleInfoCount] = {
      "調査業者名", "発注機関名", "フォルダ名", "緯度（度）", "緯度（分）", "緯度（秒）", "経度（度）", "経度（分）",
      "経度（秒）", "緯度経度の取得方法の説明", "標高", "ローカル座標 Ｘ", "ローカル座標 Ｙ", "ローカル座標 ＤＬ",
      "試験方法スケッチファイル", "地点名"};
  static const char* const kTestLabels[kTestInfoCount] = {
      "試験前水位", "試験後水位", "ストレーナ区間（上端）", "ストレーナ区間（下端）", "塩ビ管内径", "水温",
      "食塩濃度", "食塩投入量", "開始時刻", "終了時刻", "天候"};
  switch (f.source) {
    case SheetField::Source::TitleInfo:
      return f.index >= 0 && f.index < kTitleInfoCount ? QString::fromUtf8(kTitleLabels[f.index]) : QString();
    case SheetField::Source::TestInfo:
      return f.index >= 0 && f.index < kTestInfoCount ? QString::fromUtf8(kTestLabels[f.index]) : QString();
    case SheetField::Source::SurveyName: return QStringLiteral("調査名（メイン画面）");
    case SheetField::Source::TestDate: return QStringLiteral("試験日（メイン画面）");
    case SheetField::Source::Tester: return QStringLiteral("試験者（メイン画面）");
    case SheetField::Source::Notes: return QStringLiteral("記事（メイン画面）");
  }
  // Reached only for a source value outside the enumerators above; the caller then gets a null
  // string, as it does for an index out of range.
  return {};
}

// Returned without a parent. The box gets its owner when the layout it is added to is installed on
// a page, so each box made here must end up in a layout.
QLineEdit* lineEdit(const QString& name, int minWidth = 0) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  if (minWidth > 0) e->setMinimumWidth(minWidth);
  return e;
}

// The buddy makes the & shortcut in the text work: the key moves the focus to that field. Unit
// texts and axis names pass none.
QLabel* label(const QString& text, QWidget* buddy = nullptr) {
  auto* l = new QLabel(text);
  if (buddy) l->setBuddy(buddy);
  return l;
}

}  // namespace

FrmBorExchange::FrmBorExchange(AppState& state, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts) {
  setObjectName(QStringLiteral("FrmBorExchange"));
  setWindowTitle(QString::fromUtf8(kCaption));
  setModal(false);
  // Qt destroys the dialog once it is closed, so it must live on the heap and a pointer to it must
  // not be used after closing.
  setAttribute(Qt::WA_DeleteOnClose);

  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("TabExchange"));
  tabs_->addTab(buildTitlePage(), QStringLiteral("表題情報(&H)"));
  tabs_->addTab(buildTestPage(), QStringLiteral("試験情報(&P)"));

  auto* buttons = new QHBoxLayout;
  // Creates a button, connects it and appends it to the row, so the order of the calls is the
  // order on screen. The slot type also accepts reject, which QDialog supplies.
  auto button = [&](const char* name, const char* caption, void (FrmBorExchange::*slot)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog push buttons are auto-default, and Enter pressed elsewhere could click one.
    // That would compete with Enter as the key that moves between fields.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
  };
  button("CmdClear", "クリア(&C)", &FrmBorExchange::clearFields);
  buttons->addStretch();
  pdfTwin_ = new QCheckBox(QStringLiteral("同じ名前のPDFも作成(&Y)"));
  pdfTwin_->setObjectName(QStringLiteral("ChkPdfTwin"));
  pdfTwin_->setChecked(true);
  pdfTwin_->setToolTip(QStringLiteral("解析図（全区間）と測定記録を、XMLファイルと同じ名前のPDFファイルに書き出します。"));
  buttons->addWidget(pdfTwin_);
  grndtst_ = new QCheckBox(QStringLiteral("GRNDTST.XMLに登録(&U)"));
  grndtst_->setObjectName(QStringLiteral("ChkGrndtst"));
  grndtst_->setChecked(true);
  grndtst_->setToolTip(QStringLiteral(
      "電子納品のボーリングフォルダ（BRGnnnn）にXMLファイルとPDFファイルを作成したとき、"
      "一つ上のフォルダの管理ファイル GRNDTST.XML にこの試験を登録します。"));
  buttons->addWidget(grndtst_);
  button("CmdBEDfile", "XMLファイル作成(&X)", &FrmBorExchange::exportXml);
  button("CmdOK", "終了(&E)", &FrmBorExchange::finish);
  // Closes through QDialog without collecting, so what was typed since the last collection does
  // not reach the state, the record or the memory file.
  button("CmdCancel", "キャンセル(&Q)", &FrmBorExchange::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  pressButtonsOnEnter(this);

  // Tab follows the same chain as Enter, page by page, then the buttons.
  QWidget* previous = nullptr;
  // Links each widget to the one passed before it; the first call only remembers its widget. Tab
  // order works between widgets of one window, so this has to follow the layout set-up above,
  // which is also what lets findChild see the buttons.
  auto chain = [&previous](QWidget* w) {
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  };
  for (const ExchangeControl& c : kTitlePageOrder) chain(control(c));
  for (QLineEdit* e : shiken_) chain(e);
  chain(findChild<QPushButton*>(QStringLiteral("CmdClear")));
  chain(pdfTwin_);
  chain(grndtst_);
  for (const char* name : {"CmdBEDfile", "CmdOK", "CmdCancel"}) chain(findChild<QPushButton*>(QString::fromLatin1(name)));

  // The filter is needed on the fields themselves, because key and focus events go to the focused
  // widget and not to the dialog.
  for (QLineEdit* e : hyodai_) e->installEventFilter(this);
  for (QComboBox* c : codes_) c->installEventFilter(this);
  for (QLineEdit* e : shiken_) e->installEventFilter(this);
  // Connected before fill(), so that text set by the program updates the mark just as typing does.
  connect(hyodai_[10], &QLineEdit::textChanged, this, &FrmBorExchange::markElevation);
  fill();
}

QWidget* FrmBorExchange::buildTitlePage() {
  auto* page = new QWidget;
  for (int i = 0; i < kTitleInfoCount; ++i) {
    // Degrees, minutes and seconds (3 to 8), the elevation (10) and the local coordinates (11 to
    // 13) hold short numbers; the rest hold free text.
    const bool narrow = (i >= 3 && i <= 8) || (i >= 10 && i <= 13);
    hyodai_[static_cast<std::size_t>(i)] = lineEdit(QStringLiteral("TxbHyodai_%1").arg(i), narrow ? 70 : 280);
  }
  for (int list = 0; list < kCodeChoiceCount; ++list) {
    auto* c = new QComboBox;
    c->setObjectName(QStringLiteral("CmbCode_%1").arg(list));
    c->setEditable(false);
    // The lists are not editable, so the text read back by collectExchangeFields is one of these
    // items, or empty when nothing is selected. codeItemIndex must count in this same order for a
    // stored choice to be shown again.
    for (std::string_view item : codeListItems(list)) c->addItem(qs(item));
    codes_[static_cast<std::size_t>(list)] = c;
  }
  auto h = [this](int i) { return hyodai_[static_cast<std::size_t>(i)]; };

  auto* grid = new QGridLayout;
  int row = 0;
  // Puts a label in column 0 and its field across columns 1 to 6, then steps row. Both this and
  // angle advance the shared row, so the order of the calls below is the order on the page.
  auto wide = [&](const char* text, QWidget* field) {
    grid->addWidget(label(QString::fromUtf8(text), field), row, 0);
    grid->addWidget(field, row, 1, 1, 6);
    ++row;
  };
  // Lays three consecutive boxes in one row, each followed by its unit: box k in column 1 + 2k,
  // unit in 2 + 2k. With first = 6, boxes 6, 7 and 8 land in columns 1, 3 and 5. The shortcut
  // leads to the first box.
  auto angle = [&](const char* text, int first) {
    grid->addWidget(label(QString::fromUtf8(text), h(first)), row, 0);
    const char* const units[] = {"度", "分", "秒"};
    for (int k = 0; k < 3; ++k) {
      grid->addWidget(h(first + k), row, 1 + 2 * k);
      grid->addWidget(label(QString::fromUtf8(units[k])), row, 2 + 2 * k);
    }
    ++row;
  };
  wide("地点名 (&T)", h(15));
  wide("調査業者名 (&G)", h(0));
  wide("発注機関名 (&O)", h(1));
  wide("フォルダ名 (&F)", h(2));
  angle("緯度 (&I)", 3);
  angle("経度 (&K)", 6);
  wide("緯度経度の取得方法コード (&B)", codes_[0]);
  wide("緯度経度の取得方法の説明 (&N)", h(9));
  wide("緯度経度の読み取り精度 (&M)", codes_[1]);
  wide("測地系 (&S)", codes_[2]);
  grid->addWidget(label(QStringLiteral("標高 (&D)"), h(10)), row, 0);
  grid->addWidget(h(10), row, 1);
  grid->addWidget(label(QStringLiteral("ｍ")), row, 2);
  ++row;

  auto* frame = new QGroupBox(QStringLiteral("任意記述項目"));
  frame->setObjectName(QStringLiteral("FraOption"));
  auto* fg = new QGridLayout(frame);
  fg->addWidget(label(QStringLiteral("ローカル座標 (&L)"), h(11)), 0, 0);
  const char* const axes[] = {"Ｘ", "Ｙ", "ＤＬ"};
  // Here the axis name comes before its box, the reverse of the angle rows: for k = 2 the name is
  // in column 5 and box 13 in column 6.
  for (int k = 0; k < 3; ++k) {
    fg->addWidget(label(QString::fromUtf8(axes[k])), 0, 1 + 2 * k, Qt::AlignRight);
    fg->addWidget(h(11 + k), 0, 2 + 2 * k);
  }
  fg->addWidget(label(QStringLiteral("試験方法スケッチファイル (&A)"), h(14)), 1, 0);
  fg->addWidget(h(14), 1, 1, 1, 6);
  grid->addWidget(frame, row, 0, 1, 7);
  ++row;
  // The empty row below the last one takes the spare height, which keeps the fields together at
  // the top when the dialog is enlarged.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(6, 1);
  page->setLayout(grid);
  return page;
}

QWidget* FrmBorExchange::buildTestPage() {
  auto* page = new QWidget;
  // The bound is inclusive: one box more than testInfo has entries, the last being the conversion
  // factor, which is kept in the record's format and not in ExchangeFields.
  for (int i = 0; i <= kTestInfoCount; ++i) {
    const bool wide = i == 8 || i == 9 || i == 10;
    shiken_[static_cast<std::size_t>(i)] = lineEdit(QStringLiteral("TxbShiken_%1").arg(i), wide ? 160 : 80);
  }
  auto s = [this](int i) { return shiken_[static_cast<std::size_t>(i)]; };
  auto* grid = new QGridLayout;
  int row = 0;
  // label, text before the box, box, text after the box
  auto line = [&](const char* text, const char* before, int field, const char* after) {
    grid->addWidget(label(QString::fromUtf8(text), s(field)), row, 0);
    if (*before) grid->addWidget(label(QString::fromUtf8(before)), row, 1, Qt::AlignRight);
    grid->addWidget(s(field), row, 2);
    if (*after) grid->addWidget(label(QString::fromUtf8(after)), row, 3);
    ++row;
  };
  line("試験前水位 (&B)", "GL", 0, "ｍ");
  line("試験後水位 (&A)", "GL", 1, "ｍ");
  // Written out by hand because two boxes share the row: the upper end in column 2 and the lower
  // end in column 4, with the shortcut on the upper one.
  grid->addWidget(label(QStringLiteral("ストレーナ区間 (&K)"), s(2)), row, 0);
  grid->addWidget(s(2), row, 2);
  grid->addWidget(label(QStringLiteral("ｍ ～")), row, 3);
  grid->addWidget(s(3), row, 4);
  grid->addWidget(label(QStringLiteral("ｍ")), row, 5);
  ++row;
  line("塩ビ管内径 (&V)", "", 4, "ｍ");
  line("水温 (&T)", "", 5, "℃");
  line("食塩濃度 (&D)", "", 6, "％");
  line("食塩投入量 (&A)", "", 7, "ｇ");
  line("開始時刻 (&S)", "", 8, "");
  line("終了時刻 (&F)", "", 9, "");
  line("天候 (&W)", "", 10, "");
  grid->addWidget(label(QStringLiteral("比抵抗値換算係数 (&R)"), s(11)), row, 0);
  grid->addWidget(label(QStringLiteral("×")), row, 1, Qt::AlignRight);
  grid->addWidget(s(11), row, 2);
  // Left blank here; fill() writes the text, since the unit comes from the record. It spans three
  // columns so that a long unit does not widen the column of the short unit texts.
  unitLabel_ = label({});
  unitLabel_->setObjectName(QStringLiteral("LblConversion"));
  grid->addWidget(unitLabel_, row, 3, 1, 3);
  ++row;
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(6, 1);
  page->setLayout(grid);
  return page;
}

// The order matters. The defaults go in first so that the memory file can overlay them, and the
// remembered values are noted before the boxes are filled, because filling 標高 already triggers
// markElevation, which compares against them.
void FrmBorExchange::fill() {
  resetExchangeFields(state_.exchange, state_.record);
  memoryFound_ = loadExchangeMemory(state_.exchange, state_.appFolder).found;
  // Without a memory file this is merely the default, which is why elevationCarriedOver tests
  // memoryFound_ as well.
  rememberedElevation_ = qs(state_.exchange.titleInfo[10]);
  rememberedSurvey_ = memoryFound_ ? loadExchangeSurvey(state_.appFolder) : std::nullopt;
  showExchangeFields();
  // Called explicitly because textChanged is not emitted when the box already held the same text,
  // for example when it was empty and stays empty.
  markElevation();
  unitLabel_->setText(QStringLiteral("( ") + qs(state_.record.format.resistivityUnit) + QStringLiteral(" → Ω･m )"));
  // The page comes to the front before its first box is focused, as a box on a hidden page cannot
  // take the focus at once.
  tabs_->setCurrentIndex(0);
  hyodai_[15]->setFocus();
}

// Works on the text in the box, so it follows each edit. With 12.50 remembered and a collar
// elevation of 8.30 the value counts as carried over; changing the text ends that, and typing
// 12.50 again brings it back.
bool FrmBorExchange::elevationCarriedOver() const {
  const QString text = hyodai_[10]->text();
  return memoryFound_ && text == rememberedElevation_ && elevationDiffersFromRecord(utf8(text), state_.record);
}

void FrmBorExchange::markElevation() {
  QLineEdit* box = hyodai_[10];
  if (elevationCarriedOver()) {
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ffe680; }"));
    box->setToolTip(messages::carriedElevationNote(qs(format(state_.record.collarElevation, "0.00"))));
  } else {
    // An empty style sheet returns the box to its normal look; colour and tooltip are set and
    // removed together.
    box->setStyleSheet(QString());
    box->setToolTip(QString());
  }
}

// Overwrites whatever is in the boxes without collecting it first, so text not yet taken into the
// state is lost.
void FrmBorExchange::showExchangeFields() {
  const ExchangeFields& f = state_.exchange;
  for (int i = 0; i < kTitleInfoCount; ++i) hyodai_[static_cast<std::size_t>(i)]->setText(qs(f.titleInfo[static_cast<std::size_t>(i)]));
  for (int list = 0; list < kCodeChoiceCount; ++list)
    codes_[static_cast<std::size_t>(list)]->setCurrentIndex(codeItemIndex(list, f.codeChoice[static_cast<std::size_t>(list)]));
  for (int i = 0; i < kTestInfoCount; ++i) shiken_[static_cast<std::size_t>(i)]->setText(qs(f.testInfo[static_cast<std::size_t>(i)]));
  // The factor must be shown with enough digits to read back as the same float.
  // collectExchangeFields compares it exactly, and a rounded text would mark an untouched record
  // as modified.
  shiken_[kTestInfoCount]->setText(qs(shortestSingle(state_.record.format.conversionFactor)));
}

bool FrmBorExchange::collectExchangeFields() {
  // The factor is part of the measurement file: a changed one must not be lost at closing.
  // Typed as a Japanese input method gives it, read half-width. One the values cannot be
  // converted with (0, not a number, too large) is refused as the options dialog refuses it,
  // before anything is taken.
  const TypedNumber typed = typedNumber(utf8(shiken_[kTestInfoCount]->text()));
  // A number beyond the range is passed on as infinity, so the refusal test decides on a value
  // that is plainly too large and not on the contents of typed.value.
  const float factor = typed.kind == TypedNumber::Kind::OutOfRange ? std::numeric_limits<float>::infinity()
                                                                   : static_cast<float>(typed.value);
  if (conversionFactorRefused(factor)) {
    prompts_.inform(this, QString::fromUtf8(kCaption), messages::conversionFactorRefusedText(), PromptIcon::Warning);
    // The factor box is on the second page, which has to be in front before the box can take the
    // focus.
    tabs_->setCurrentIndex(1);
    shiken_[kTestInfoCount]->setFocus(Qt::OtherFocusReason);
    shiken_[kTestInfoCount]->selectAll();
    return false;
  }
  ExchangeFields& f = state_.exchange;
  for (int i = 0; i < kTitleInfoCount; ++i) f.titleInfo[static_cast<std::size_t>(i)] = utf8(hyodai_[static_cast<std::size_t>(i)]->text());
  for (int list = 0; list < kCodeChoiceCount; ++list)
    f.codeChoice[static_cast<std::size_t>(list)] = utf8(codes_[static_cast<std::size_t>(list)]->currentText());
  for (int i = 0; i < kTestInfoCount; ++i) f.testInfo[static_cast<std::size_t>(i)] = utf8(shiken_[static_cast<std::size_t>(i)]->text());
  // The modified mark is set only on a real difference and is never cleared here, so a record
  // already changed elsewhere keeps its mark. With 1 in the record and 1 in the box, nothing is
  // touched.
  if (factor != state_.record.format.conversionFactor) {
    state_.record.format.conversionFactor = factor;
    state_.record.modified = true;
  }
  return true;
}

// Starts again from the defaults that the record gives. The factor box goes back to the record's
// value, dropping a typed one not yet collected, while the remembered elevation and survey stay as
// they were at opening.
void FrmBorExchange::clearFields() {
  resetExchangeFields(state_.exchange, state_.record);
  showExchangeFields();
}

namespace {

QStringList labelsOf(const std::vector<SheetField>& fields) {
  QStringList labels;
  for (const SheetField& f : fields) labels << fieldLabel(f);
  return labels;
}

}  // namespace

// The order is collect, ask, choose a path, draw the PDF, write the XML, write the PDF, list the
// pair. Each of the questions can stop the export before a file is touched, but the collected
// values stay in the state and a changed factor stays in the record.
void FrmBorExchange::exportXml() {
  if (!collectExchangeFields()) return;
  const QString caption = QString::fromUtf8(kCaption);
  // The rows as they stand now (typed since the last save too); rows after an empty row ask.
  if (!confirmRowsInUse(state_.record, prompts_, this, caption, state_.filledDepth)) return;
  // Characters the file cannot hold at all are named first; they are written as "?" only after はい.
  const std::vector<SheetField> unencodable = unencodableSheetFields(state_.record, state_.exchange);
  if (!unencodable.empty() &&
      !prompts_.askYesNo(this, caption, messages::unencodableQuestion(labelsOf(unencodable)), PromptIcon::Warning)) {
    return;
  }
  std::vector<SheetField> undeliverable = undeliverableFields(state_.record, state_.exchange);
  // A field already accepted in the question above would otherwise be named a second time. With
  // fields 2 and 9 unencodable and 2, 9 and 14 undeliverable, only 14 remains in this list.
  std::erase_if(undeliverable, [&](const SheetField& f) { return std::ranges::find(unencodable, f) != unencodable.end(); });
  // The checks delivery makes (characters it forbids, values not of their kind): the user may
  // write all the same.
  const std::vector<SheetField> mistyped = mistypedFields(state_.exchange);
  // Empty cells inside the data rows would be delivered as measured zeros.
  QStringList emptyCells;
  // A negative column stands for the depth cell of the row; other columns index the time labels,
  // so the message names a cell as the user sees it.
  for (const SheetCell& c : emptySheetCells(state_.record)) {
    emptyCells << messages::cellName(c.row, c.column < 0 ? QStringLiteral("深度")
                                                         : qs(state_.record.timeLabels[static_cast<std::size_t>(c.column)]));
  }
  // Texts remembered for another survey: a 標高 that is not this survey's, and the position
  // typed for the survey the memory was last written for.
  QString carried;
  // The box and titleInfo[10] hold the same text at this point, because the collection at the top
  // has just copied it; the test reads the one and the message quotes the other.
  if (elevationCarriedOver()) {
    carried += messages::carriedElevationParagraph(qs(state_.exchange.titleInfo[10]),
                                                   qs(format(state_.record.collarElevation, "0.00")));
  }
  const auto& t = state_.exchange.titleInfo;
  // Entries 3 to 8 are latitude and longitude in degrees, minutes and seconds, the end at 9 being
  // exclusive. One filled entry is enough to count as a typed position.
  const bool positionTyped = std::any_of(t.begin() + 3, t.begin() + 9, [](const std::string& v) { return !v.empty(); });
  // Compares with the survey noted at opening. When that is not known there is nothing to compare
  // with, and the position passes without a remark.
  if (positionTyped && rememberedSurvey_ && *rememberedSurvey_ != exchangeSurveyOf(state_.record)) {
    carried += messages::carriedPositionParagraph(qs(rememberedSurvey_->surveyName), qs(rememberedSurvey_->boringNo));
  }
  // The findings are gathered into one question, so the user answers once. Since the list blocks
  // end with a line break, the extra one before the next paragraph leaves a blank line between
  // them.
  if (!undeliverable.empty() || !mistyped.empty() || !emptyCells.isEmpty() || !carried.isEmpty()) {
    QString text;
    if (!undeliverable.empty()) {
      text += QStringLiteral(
          "次の項目に、電子納品のデータシートに使えない文字（半角カタカナ、①やⅠなどの機種依存文字）があります。\n\n");
      for (const SheetField& f : undeliverable) text += QStringLiteral("　・") + fieldLabel(f) + QLatin1Char('\n');
    }
    if (!mistyped.empty()) {
      if (!text.isEmpty()) text += QLatin1Char('\n');
      text += QStringLiteral("次の項目の値が数値（時刻は H:MM）になっていません。電子納品の検査で不合格になります。\n\n");
      for (const SheetField& f : mistyped) text += QStringLiteral("　・") + fieldLabel(f) + QLatin1Char('\n');
    }
    if (!emptyCells.isEmpty()) {
      if (!text.isEmpty()) text += QLatin1Char('\n');
      text += messages::emptySheetCellsParagraph(emptyCells);
    }
    if (!carried.isEmpty()) {
      if (!text.isEmpty()) text += QLatin1Char('\n');
      text += carried;
    }
    text += QStringLiteral("\nこのままXMLファイルを作成しますか？");
    if (!prompts_.askYesNo(this, caption, text, PromptIcon::Warning)) return;
  }
  // Each filter entry: the description the dialog shows, then its pattern.
  const auto path = prompts_.saveFileName(this, QStringLiteral("名前を付けて保存"),
                                          QDir(surveyFolder(state_)).filePath(QStringLiteral("TSnnnmmm.XML")),
                                          QStringLiteral("交換ファイル (*.XML) (*.XML);;すべてのファイル (*.*) (*.*)"));
  // No path means the user cancelled the file dialog; that needs no message.
  if (!path) return;
  // The twin is drawn before anything is written, so a page that cannot be drawn writes nothing.
  DeliveryPdf twin;
  if (pdfTwin_->isChecked()) {
    twin = renderDeliveryPdf(state_.record, state_.settings);
    // Empty bytes are the sign that drawing failed, and they are checked here because the PDF
    // writer further down takes the bytes as they are.
    if (twin.bytes.empty()) {
      prompts_.inform(this, caption, QStringLiteral("PDFファイルを作成できませんでした。XMLファイルも書き込んでいません。"),
                      PromptIcon::Critical);
      return;
    }
  }
  const ExchangeXmlWrite w = writeExchangeXml(utf8(*path), state_.record, state_.exchange);
  if (!w.write.ok) {
    prompts_.inform(this, caption,
                    messages::xmlWriteFailed(*path, w.write),
                    PromptIcon::Critical);
    return;
  }
  if (pdfTwin_->isChecked()) {
    // The name is derived from the chosen XML path, so the two files differ in name as pdfTwinPath
    // decides and the user is not asked for a second one.
    const std::string pdfPath = pdfTwinPath(utf8(*path));
    const WriteResult p =
        writeFileAtomically(pdfPath, twin.bytes);
    if (!p.ok) {
      // The pair goes together: an XML without its twin is taken back.
      QFile::remove(*path);
      prompts_.inform(this, caption,
                      messages::pdfWriteFailed(qs(pdfPath), p) + QStringLiteral("\nXMLファイルも削除しました。"),
                      PromptIcon::Critical);
      return;
    }
  }
  // Needs both ticks: a management entry is for the pair, so an XML written without its PDF is not
  // listed even when the second box is ticked.
  if (pdfTwin_->isChecked() && grndtst_->isChecked()) {
    const ManagementUpdate u =
        listPairInManagementFile(utf8(*path), state_.record, state_.exchange, utf8(surveyFolder(state_)));
    // A problem here is a warning and no more. The XML and PDF are complete by now and stay on
    // disk whether or not they could be listed.
    QString problem;
    switch (u.outcome) {
      case ManagementUpdate::Outcome::Listed:
      // A folder outside a delivery is an ordinary place to save to, so it is passed over in
      // silence like success.
      case ManagementUpdate::Outcome::NotInADelivery: break;
      case ManagementUpdate::Outcome::InUse:
        problem = QStringLiteral("別の処理が電子納品フォルダに書き込んでいるため、GRNDTST.XMLに登録できませんでした。");
        break;
      case ManagementUpdate::Outcome::CannotMerge:
        problem = QStringLiteral("GRNDTST.XMLを読み込めないため（壊れているか、別の形式です）、登録していません。\n%1")
                      .arg(qs(u.path));
        break;
      case ManagementUpdate::Outcome::WriteFailed:
        problem = QStringLiteral("GRNDTST.XMLを書き込めませんでした。\n%1\n%2").arg(qs(u.path), qs(u.reason));
        break;
    }
    if (!problem.isEmpty()) prompts_.inform(this, caption, problem, PromptIcon::Warning);
  }
}

// Collects and remembers, then closes. A refused factor or いいえ keeps the dialog open; a memory
// file that cannot be written gives a warning, and the dialog closes all the same.
void FrmBorExchange::finish() {
  if (!collectExchangeFields()) return;
  const QString caption = QString::fromUtf8(kCaption);
  // いいえ keeps the dialog open, so that the texts can be mended before they are remembered.
  const std::vector<SheetField> unencodable = unencodableMemoryFields(state_.exchange);
  if (!unencodable.empty() &&
      !prompts_.askYesNo(this, caption, messages::unencodableQuestion(labelsOf(unencodable)), PromptIcon::Warning)) {
    return;
  }
  const LineFileWrite w = saveExchangeMemory(state_.exchange, state_.appFolder);
  // The survey note is saved only after the texts themselves were written. Otherwise old texts
  // could be labelled with the present survey, and the carried-position question would not appear
  // for them.
  if (!w.write.ok) {
    prompts_.inform(this, caption,
                    messages::exchangeMemoryWriteFailed(qs(exchangeMemoryPath(state_.appFolder)), w.write),
                    PromptIcon::Warning);
  } else {
    // The position typed now belongs to this survey's boring.
    saveExchangeSurvey(exchangeSurveyOf(state_.record), state_.appFolder);
  }
  accept();
}

// The inverse of controlOf. A negative index turns into a huge unsigned number, fails the size
// test and gives null, so one comparison covers both ends.
QWidget* FrmBorExchange::control(const ExchangeControl& c) const {
  const auto i = static_cast<std::size_t>(c.index);
  switch (c.kind) {
    case ExchangeControl::Kind::Title: return i < hyodai_.size() ? hyodai_[i] : nullptr;
    case ExchangeControl::Kind::Code: return i < codes_.size() ? codes_[i] : nullptr;
    case ExchangeControl::Kind::Test: return i < shiken_.size() ? shiken_[i] : nullptr;
  }
  return nullptr;
}

// Finds the field by comparing pointers. On a match the comma expression assigns c and then
// returns true; on false c is left alone.
bool FrmBorExchange::controlOf(QObject* w, ExchangeControl& c) const {
  for (int i = 0; i < kTitleInfoCount; ++i)
    if (hyodai_[static_cast<std::size_t>(i)] == w) return c = {ExchangeControl::Kind::Title, i}, true;
  for (int i = 0; i < kCodeChoiceCount; ++i)
    if (codes_[static_cast<std::size_t>(i)] == w) return c = {ExchangeControl::Kind::Code, i}, true;
  // Inclusive again, so that the factor box, index 11, takes part in the focus ring of the second
  // page.
  for (int i = 0; i <= kTestInfoCount; ++i)
    if (shiken_[static_cast<std::size_t>(i)] == w) return c = {ExchangeControl::Kind::Test, i}, true;
  return false;
}

bool FrmBorExchange::eventFilter(QObject* watched, QEvent* event) {
  ExchangeControl from;
  // Other watched objects are left to QDialog, so installing this filter on a further widget has
  // no effect until controlOf knows it.
  if (!controlOf(watched, from)) return QDialog::eventFilter(watched, event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  switch (event->type()) {
    // The edit is also the context object of the timer call, so a selection still waiting is
    // dropped if the box is destroyed first.
    case QEvent::FocusIn:
      // Queued, so that the click that brought the focus does not undo the selection.
      if (edit) QTimer::singleShot(0, edit, &QLineEdit::selectAll);
      break;
    case QEvent::FocusOut:
      // Only line edits are reformatted; a code list gives a null edit and is skipped. The pattern
      // depends on page and index, and testInfoPattern is also asked for index 11, the factor box.
      if (edit) {
        const std::string_view pattern = from.kind == ExchangeControl::Kind::Title ? titleInfoPattern(from.index)
                                                                                   : testInfoPattern(from.index);
        const QString shown = qs(formatOnLeaving(utf8(edit->text()), pattern));
        // Setting the text moves the cursor and clears the undo history, so it is left alone when
        // formatting changes nothing.
        if (shown != edit->text()) edit->setText(shown);
      }
      break;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Enter on the numeric keypad carries the keypad modifier and must still count. With Shift,
      // Ctrl or Alt held the key goes to the widget as usual.
      if (key->modifiers() & ~(Qt::KeypadModifier)) break;
      ExchangeKey k;
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) k = ExchangeKey::Enter;
      else if (key->key() == Qt::Key_Down) k = ExchangeKey::Down;
      else if (key->key() == Qt::Key_Up) k = ExchangeKey::Up;
      else break;
      ExchangeControl to;
      // From CmbCode(0), Enter gives TxbHyodai(9), while Down gives no move and falls through to
      // the list. In TxbHyodai(14), Enter gives no move either and is swallowed below.
      const bool moves = exchangeFocusStep(from, k, to);
      if (moves) {
        if (QWidget* target = control(to)) target->setFocus(Qt::OtherFocusReason);
        // Returning true keeps the key from the widget. Otherwise an arrow could act a second
        // time, or Enter could travel on to the dialog.
        return true;
      }
      // Enter is consumed even where it does not move; the arrows of a code list change its item.
      if (k == ExchangeKey::Enter) return true;
      break;
    }
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

// Reuses a dialog only if it is visible and works on the same AppState object, compared by
// address. One that was closed but is not yet destroyed is hidden and therefore passed over.
FrmBorExchange* openExchangeDialog(AppState& state, UserPrompts& prompts, QWidget* parent) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* open = qobject_cast<FrmBorExchange*>(w);
    if (open && &open->state() == &state && open->isVisible()) {
      open->raise();
      open->activateWindow();
      return open;
    }
  }
  // Not owned by the caller: the dialog deletes itself on closing, so the returned pointer is good
  // only while it is open.
  auto* dialog = new FrmBorExchange(state, prompts, parent);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

}  // namespace kelvora
