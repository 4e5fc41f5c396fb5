/*
 * Collects surveys, a TEST folder, optional DTD files and boring positions in a dialog, then has
 * the separate batch tool kelvora-cli write the delivery. The dialog's survey list drives the
 * position table, which is rebuilt whenever surveys are added or removed. startRun checks the
 * entries, turns them into command arguments and starts the tool without waiting. While it runs,
 * its stderr lines feed the progress box and the message list, and its stdout gathers a JSON
 * summary. onFinished joins both into one outcome, which deliverySummaryText turns into the text
 * of the result window.
 */
#include "app/delivery/FrmDelivery.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app/UserPrompts.h"
#include "app/main/AppStartUp.h"
#include "app/main/Messages.h"
#include "core/AppState.h"
#include "core/exchange/BoringPositions.h"
#include "core/exchange/DeliveryNames.h"
#include "core/exchange/ExchangeFields.h"
#include "core/exchange/ExchangeXml.h"
#include "core/exchange/ManagementFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/FileIO.h"

namespace kelvora {
namespace {

const QString kCaption = QStringLiteral("電子納品フォルダ作成");
// The order is shared by index: positionItemValid picks its range by column number, positionsCsv
// copies the cells into its eight-element rows in this order, and startRun names the wrong column
// from this list. Moving or adding a heading means changing those places too.
const QStringList kPositionColumns = {QStringLiteral("ボーリング番号"), QStringLiteral("緯度_度"), QStringLiteral("緯度_分"),
                                      QStringLiteral("緯度_秒"),        QStringLiteral("経度_度"), QStringLiteral("経度_分"),
                                      QStringLiteral("経度_秒"),        QStringLiteral("測地系")};
const QString kDtdFilter = QStringLiteral("DTDファイル (*.DTD);;すべてのファイル (*.*)");
// What follows the prefix is read by onProgressLine as "done/total", for example "3/12".
const QString kProgressPrefix = QStringLiteral("kelvora-cli: progress ");
// What the batch tool says of a survey a stopped run did not write.
const QString kStoppedReason = QStringLiteral("not written: the run was stopped");

// The batch tool's words for what the user most often meets, in the window's language; any
// other text as the tool gave it.
QString inWindowWords(const QString& toolText) {
  // Whole strings are compared, so these must match the tool's wording to the letter. A text that
  // differs by one character falls through and is shown as the tool wrote it.
  if (toolText == QStringLiteral("no position (緯度・経度): not deliverable yet"))
    return QStringLiteral("位置（緯度・経度）がないため、まだ納品できません");
  if (toolText == QLatin1String("read only in part")) return QStringLiteral("ファイルの一部しか読み込めません");
  return toolText;
}

// A position item as the tool takes it: degrees and minutes whole numbers, seconds a number
// below 60, the 測地系 code 0 (旧測地系) or 1 (世界測地系).
bool positionItemValid(int column, const QString& text) {
  // Empty text leaves ok false in the number columns and matches neither code in column 7, so a
  // blank cell counts as wrong here. startRun relies on this to refuse a half-filled row, and
  // passes over wholly blank rows before asking.
  bool ok = false;
  switch (column) {
    case 1:
    case 4: {
      // toInt refuses a fraction: "35" passes and "35.5" does not. The degree limit depends on the
      // column, 90 for latitude (column 1) and 180 for longitude (column 4); a negative value is
      // refused.
      const int v = text.toInt(&ok);
      return ok && v >= 0 && v <= (column == 1 ? 90 : 180);
    }
    case 2:
    case 5: {
      const int v = text.toInt(&ok);
      return ok && v >= 0 && v < 60;
    }
    case 3:
    case 6: {
      // "59.99" passes, "60" does not. A text read as NaN or infinity is refused as well, because
      // one of the two comparisons is then false.
      const double v = text.toDouble(&ok);
      return ok && v >= 0 && v < 60;
    }
    case 7:
      return text == QLatin1String("0") || text == QLatin1String("1");
    default:
      return true;
  }
}

// The folder and the document type files of the last run, offered again while the program
// runs (they are not kept in the settings file, whose layout stays as it is).
struct LastChoice {
  QString folder, dtd, grndtstDtd;
};
// One instance is shared by the windows opened during the program's life. The constructor reads it
// and startRun writes it once its checks have passed, so closing the window without a run leaves
// the earlier choice as it was.
LastChoice& lastChoice() {
  static LastChoice last;
  return last;
}

}  // namespace

// Looks beside the program first, then in the sibling folders bin and cli, and takes the first
// candidate that is an executable file. An empty result is no error here; startRun reports it when
// the user asks for a run.
QString findBatchTool(const QString& programFolder) {
#ifdef _WIN32
  const QString name = QStringLiteral("kelvora-cli.exe");
#else
  const QString name = QStringLiteral("kelvora-cli");
#endif
  const QDir dir(programFolder);
  for (const QString& candidate : {dir.filePath(name), dir.filePath(QStringLiteral("../bin/") + name),
                                   dir.filePath(QStringLiteral("../cli/") + name)}) {
    const QFileInfo info(candidate);
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
  }
  return {};
}

// Sorts the surveys of the JSON summary into written, skipped and not reached. Example: of five
// inputs two are written, one is skipped for a reason of its own, one carries kStoppedReason and
// one is absent from the summary. The counts line then reads 作成 2 件、スキップ 1 件、中止のため未作成 2 件.
QString deliverySummaryText(const DeliveryOutcome& o) {
  QStringList lines;
  const QString folder = o.summary.value(QStringLiteral("folder")).toString();
  if (!folder.isEmpty()) lines << QStringLiteral("電子納品フォルダ: ") + folder;
  QStringList written, skipped, reached;
  // Counted apart from the written list, which also receives a line for each warning and so may be
  // longer than the number of surveys.
  int writtenCount = 0;
  for (const QJsonValue& v : o.summary.value(QStringLiteral("surveys")).toArray()) {
    const QJsonObject s = v.toObject();
    const QString input = s.value(QStringLiteral("input")).toString();
    // Entered before the survey is judged, so that the stopped case below can take back exactly
    // this last entry. The comparison with o.inputs further down is by the exact path string.
    reached << input;
    const QString who = QStringLiteral("%1 (%2 / %3)")
                            .arg(input, s.value(QStringLiteral("surveyName")).toString(),
                                 s.value(QStringLiteral("boringNo")).toString());
    // A stopped survey arrives with a skip reason like the others, so this test has to come before
    // the general skipped branch, or it would be counted under スキップ.
    if (!s.value(QStringLiteral("written")).toBool() && s.value(QStringLiteral("skipped")).toString() == kStoppedReason) {
      reached.removeLast();  // listed with the surveys the run did not reach
    } else if (s.value(QStringLiteral("written")).toBool()) {
      ++writtenCount;
      written << QStringLiteral("  %1  %2").arg(s.value(QStringLiteral("baseName")).toString(), who);
      for (const QJsonValue& w : s.value(QStringLiteral("warnings")).toArray())
        written << QStringLiteral("      注意: ") + inWindowWords(w.toString());
    } else {
      skipped << QStringLiteral("  %1: %2").arg(who, inWindowWords(s.value(QStringLiteral("skipped")).toString()));
    }
  }
  QStringList notReached;
  for (const QString& in : o.inputs)
    if (!reached.contains(in)) notReached << QStringLiteral("  ") + in;
  // An empty summary means that no JSON object was read from the tool, so there are no counts to
  // give.
  if (o.summary.isEmpty()) {
    lines << QStringLiteral("何も書き出していません。");
  } else {
    QString counts = QStringLiteral("作成 %1 件、スキップ %2 件").arg(writtenCount).arg(skipped.size());
    if (!notReached.isEmpty()) counts += QStringLiteral("、中止のため未作成 %1 件").arg(notReached.size());
    lines << counts;
  }
  if (o.stopped)
    lines << QStringLiteral("中止しました。フォルダには書き終えた試験だけがあり、GRNDTST.XMLはそれを記載しています。");
  if (!written.isEmpty()) lines << QString() << QStringLiteral("作成した試験:") << written;
  if (!skipped.isEmpty()) lines << QString() << QStringLiteral("作成しなかった調査と理由:") << skipped;
  if (!notReached.isEmpty()) lines << QString() << QStringLiteral("中止のため作成しなかった調査:") << notReached;
  if (!o.messages.isEmpty()) {
    lines << QString() << QStringLiteral("メッセージ:");
    for (const QString& m : o.messages) lines << QStringLiteral("  ") + m;
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

FrmDelivery::FrmDelivery(AppState& state, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts) {
  setObjectName(QStringLiteral("FrmDelivery"));
  setWindowTitle(kCaption);
  // Looked up once per window; startRun uses this stored path and does not search again.
  tool_ = findBatchTool(QCoreApplication::applicationDirPath());
  auto* column = new QVBoxLayout(this);

  auto* surveyBox = new QGroupBox(QStringLiteral("調査ファイル"));
  auto* surveyLayout = new QHBoxLayout(surveyBox);
  surveys_ = new QListWidget;
  surveys_->setObjectName(QStringLiteral("LstSurveys"));
  surveys_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  surveyLayout->addWidget(surveys_, 1);
  auto* surveyButtons = new QVBoxLayout;
  auto* add = new QPushButton(QStringLiteral("追加(&A)..."));
  add->setObjectName(QStringLiteral("CmdAdd"));
  auto* addOpen = new QPushButton(QStringLiteral("開いている調査(&O)"));
  addOpen->setObjectName(QStringLiteral("CmdAddOpen"));
  auto* remove = new QPushButton(QStringLiteral("削除(&R)"));
  remove->setObjectName(QStringLiteral("CmdRemove"));
  for (QPushButton* b : {add, addOpen, remove}) {
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a text
    // box could then set off one of these.
    b->setAutoDefault(false);
    surveyButtons->addWidget(b);
  }
  surveyButtons->addStretch();
  surveyLayout->addLayout(surveyButtons);
  column->addWidget(surveyBox, 1);
  connect(add, &QPushButton::clicked, this, &FrmDelivery::chooseSurveys);
  connect(addOpen, &QPushButton::clicked, this, &FrmDelivery::addOpenSurvey);
  connect(remove, &QPushButton::clicked, this, &FrmDelivery::removeSurvey);

  auto* files = new QGridLayout;
  // Builds one row of label, path box and browse button, and returns the two widgets the caller
  // has to wire up. The button's object name comes from the box's by swapping the first three
  // letters, TxtFolder giving CmdFolder, so name needs a three-letter prefix.
  const auto pathRow = [&](int row, const QString& label, const QString& name, const QString& button) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    auto* l = new QLabel(label);
    l->setBuddy(box);
    auto* b = new QPushButton(button);
    b->setObjectName(QStringLiteral("Cmd") + name.mid(3));
    b->setAutoDefault(false);
    files->addWidget(l, row, 0);
    files->addWidget(box, row, 1);
    files->addWidget(b, row, 2);
    return std::pair{box, b};
  };
  auto [folderBox, folderButton] = pathRow(0, QStringLiteral("TESTフォルダ(&T)"), QStringLiteral("TxtFolder"),
                                           QStringLiteral("参照(&F)..."));
  auto [dtdBox, dtdButton] = pathRow(1, QStringLiteral("データシートのDTD(&D)"), QStringLiteral("TxtDtd"),
                                     QStringLiteral("参照(&B)..."));
  auto [gBox, gButton] = pathRow(2, QStringLiteral("GRNDTST.XMLのDTD(&G)"), QStringLiteral("TxtGrndtstDtd"),
                                 QStringLiteral("参照(&E)..."));
  folder_ = folderBox;
  dtd_ = dtdBox;
  grndtstDtd_ = gBox;
  // The default file name serves as a hint in the empty box and is not a value: a box left blank
  // sends no --dtd argument. The name is passed with its length, so no terminating null is relied
  // on.
  dtd_->setPlaceholderText(QString::fromLatin1(kExchangeDtdName.data(), static_cast<int>(kExchangeDtdName.size())));
  grndtstDtd_->setPlaceholderText(
      QString::fromLatin1(kManagementDtdName.data(), static_cast<int>(kManagementDtdName.size())));
  connect(folderButton, &QPushButton::clicked, this, &FrmDelivery::chooseFolder);
  connect(dtdButton, &QPushButton::clicked, this,
          [this] { chooseDtd(dtd_, QString::fromLatin1(kExchangeDtdName.data(), static_cast<int>(kExchangeDtdName.size()))); });
  connect(gButton, &QPushButton::clicked, this, [this] {
    chooseDtd(grndtstDtd_, QString::fromLatin1(kManagementDtdName.data(), static_cast<int>(kManagementDtdName.size())));
  });
  column->addLayout(files);
  folder_->setText(lastChoice().folder);
  // A document type file offered again only while it is there.
  if (QFileInfo(lastChoice().dtd).isFile()) dtd_->setText(lastChoice().dtd);
  if (QFileInfo(lastChoice().grndtstDtd).isFile()) grndtstDtd_->setText(lastChoice().grndtstDtd);

  auto* positionBox = new QGroupBox(QStringLiteral("ボーリングの位置 (測地系 0 旧測地系、1 世界測地系; 空欄の行は位置なし)"));
  auto* positionLayout = new QVBoxLayout(positionBox);
  positions_ = new QTableWidget(0, static_cast<int>(kPositionColumns.size()));
  positions_->setObjectName(QStringLiteral("GrdPositions"));
  positions_->setHorizontalHeaderLabels(kPositionColumns);
  positions_->verticalHeader()->setVisible(false);
  positions_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  positionLayout->addWidget(positions_);
  column->addWidget(positionBox, 1);

  replace_ = new QCheckBox(QStringLiteral("このプログラムが以前に作成した試験を置き換える(&P)"));
  replace_->setObjectName(QStringLiteral("ChkReplace"));
  column->addWidget(replace_);

  auto* buttons = new QDialogButtonBox;
  make_ = buttons->addButton(QStringLiteral("作成(&M)"), QDialogButtonBox::AcceptRole);
  make_->setObjectName(QStringLiteral("CmdMake"));
  QPushButton* close = buttons->addButton(QStringLiteral("閉じる(&C)"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("CmdClose"));
  // The result can be dropped because startRun has itself told the user why it refused.
  connect(make_, &QPushButton::clicked, this, [this] { (void)startRun(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  column->addWidget(buttons);
  resize(760, 600);
}

FrmDelivery::~FrmDelivery() {
  if (process_ && process_->state() != QProcess::NotRunning) {
    process_->terminate();
    process_->waitForFinished(30000);
  }
  // QTemporaryDir is not a QObject, so no parent frees it. Deleting it removes the folder with
  // positions.csv, which the tool was given by path, and therefore comes after the wait above.
  delete workDir_;
}

// Returns the paths stored with the items, not the text shown, which has the platform's own
// separators.
QStringList FrmDelivery::surveys() const {
  QStringList out;
  for (int i = 0; i < surveys_->count(); ++i) out << surveys_->item(i)->data(Qt::UserRole).toString();
  return out;
}

void FrmDelivery::addSurveys(const QStringList& files) {
  const QStringList have = surveys();
  for (const QString& f : files) {
    // The absolute path is what is stored and compared, so a file already listed is recognised
    // even when it is handed in by a relative path.
    const QString path = QFileInfo(f).absoluteFilePath();
    if (have.contains(path)) continue;
    auto* item = new QListWidgetItem(QDir::toNativeSeparators(path));
    item->setData(Qt::UserRole, path);
    surveys_->addItem(item);
  }
  // Rereads the listed files from disk, so adding a survey again also picks up a boring number
  // that was changed and saved since.
  refreshPositions();
}

void FrmDelivery::chooseSurveys() {
  // A cancelled dialog gives no value, and the list then stays as it is.
  const auto chosen = prompts_.openFileNames(this, QStringLiteral("調査ファイルの追加"), QString::fromStdString(state_.savePath),
                                             messages::kMeasurementFilter);
  if (chosen) addSurveys(*chosen);
}

void FrmDelivery::addOpenSurvey() {
  if (state_.currentPath.empty()) {
    prompts_.inform(this, kCaption, QStringLiteral("開いている調査はまだ保存されていません。先に保存してください。"),
                    PromptIcon::Information);
    return;
  }
  // A notice that does not hold up the add: the path goes into the list either way, since the tool
  // is given file paths and does not see the record held in memory.
  if (state_.record.modified) {
    prompts_.inform(this, kCaption,
                    QStringLiteral("開いている調査には保存されていない変更があります。電子納品には保存したファイルの内容が使われます。"),
                    PromptIcon::Information);
  }
  addSurveys({QString::fromStdString(state_.currentPath)});
}

void FrmDelivery::removeSurvey() {
  // selectedItems returns a list of its own, so the loop is not disturbed as items go. Deleting a
  // QListWidgetItem also takes it out of its widget.
  for (QListWidgetItem* item : surveys_->selectedItems()) delete item;
  refreshPositions();
}

void FrmDelivery::chooseFolder() {
  const auto chosen = prompts_.folderName(this, QStringLiteral("TESTフォルダ"), folder_->text());
  if (chosen) folder_->setText(QDir::toNativeSeparators(*chosen));
}

// The expected file name doubles as the dialog's title. The choice itself is not compared with it,
// so a DTD under another name can be taken.
void FrmDelivery::chooseDtd(QLineEdit* box, const QString& name) {
  const auto chosen = prompts_.openFileName(this, name, box->text(), kDtdFilter);
  if (chosen) box->setText(QDir::toNativeSeparators(*chosen));
}

// One row per boring of the chosen surveys, in the order each first appears; what was typed
// for a boring stays while it has a row.
void FrmDelivery::refreshPositions() {
  // The typed cells are saved under the boring's key before the table is rebuilt, because a row
  // number may belong to another boring afterwards. Entry 0 of the saved list is column 1.
  QMap<QString, QStringList> typed;
  for (int r = 0; r < positions_->rowCount(); ++r) {
    QStringList items;
    for (int c = 1; c < positions_->columnCount(); ++c) {
      const QTableWidgetItem* item = positions_->item(r, c);
      items << (item ? item->text() : QString());
    }
    typed.insert(positions_->item(r, 0)->data(Qt::UserRole).toString(), items);
  }
  QStringList keys, shown;
  for (const QString& path : surveys()) {
    MeasurementRecord record;
    record.clearRecordForLoad();
    (void)readMeasurementFile(path.toStdString(), record);
    // Surveys whose numbers give the same key share one row, and the row shows the number as the
    // first of them spells it. The key is kept as item data beside the shown text, to find the
    // typed values again at the next rebuild.
    const QString key = QString::fromStdString(boringKey(record.boringNo));
    // A survey without a boring number (or one that cannot be read) has no row to give.
    if (key.isEmpty() || keys.contains(key)) continue;
    keys << key;
    shown << QString::fromStdString(record.boringNo).trimmed();
  }
  positions_->setRowCount(static_cast<int>(keys.size()));
  for (int r = 0; r < keys.size(); ++r) {
    auto* name = new QTableWidgetItem(shown[r]);
    name->setData(Qt::UserRole, keys[r]);
    // The boring number comes from the survey file, so the user can edit the position columns but
    // not this one.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    positions_->setItem(r, 0, name);
    const QStringList items = typed.value(keys[r]);
    // Puts an item into every cell, blank ones included. positionsCsv and startRun read the cells
    // without a null test and depend on this. A boring that is new to the table has no saved list,
    // and its cells start blank.
    for (int c = 1; c < positions_->columnCount(); ++c)
      positions_->setItem(r, c, new QTableWidgetItem(c - 1 < items.size() ? items[c - 1] : QString()));
  }
}

// Gives the table's complete rows as CSV text, or an empty string when there is none, in which
// case startRun passes no --positions argument. Column 0 supplies the boring number as shown, not
// the key.
QString FrmDelivery::positionsCsv() const {
  std::vector<std::array<std::string, 8>> rows;
  for (int r = 0; r < positions_->rowCount(); ++r) {
    std::array<std::string, 8> row;
    row[0] = positions_->item(r, 0)->text().toStdString();
    bool full = true;
    // The second limit keeps the index inside the eight-element row should the table ever have
    // more columns.
    for (int c = 1; c < positions_->columnCount() && c < 8; ++c) {
      const QString t = positions_->item(r, c)->text().trimmed();
      full = full && !t.isEmpty();
      row[static_cast<std::size_t>(c)] = t.toStdString();
    }
    // One blank cell drops the whole row. In a run these are the wholly blank rows, as startRun
    // has already refused those filled in part.
    if (full) rows.push_back(std::move(row));
  }
  if (rows.empty()) return {};
  return QString::fromStdString(boringPositionsBytes(rows));
}

// A process that is still starting counts as running. Before the first run there is no process at
// all, hence the null test.
bool FrmDelivery::running() const { return process_ && process_->state() != QProcess::NotRunning; }

// Checks everything first, then prepares the files and arguments, and resets the state of the last
// run just before starting. True means that the tool was asked to start, not that it wrote
// anything; the result arrives later through runFinished. A refusal shows its reason and returns
// false, while a call during a run returns false without a message.
bool FrmDelivery::startRun() {
  if (running()) return false;
  const QStringList inputs = surveys();
  // Returns false so that a check can report, move the focus and leave in one statement.
  const auto refuse = [&](const QString& text, QWidget* focus) {
    prompts_.inform(this, kCaption, text, PromptIcon::Warning);
    if (focus) focus->setFocus();
    return false;
  };
  if (inputs.isEmpty()) return refuse(QStringLiteral("電子納品する調査ファイルを選んでください。"), surveys_);
  // The folder is tested for being filled in and nothing more; it reaches the tool as typed,
  // without the outer spaces.
  const QString folder = folder_->text().trimmed();
  if (folder.isEmpty()) return refuse(QStringLiteral("電子納品のTESTフォルダを選んでください。"), folder_);
  for (QLineEdit* box : {dtd_, grndtstDtd_}) {
    const QString path = box->text().trimmed();
    // Blank is allowed, as the DTD files are optional. A path that was typed has to name an
    // existing file.
    if (!path.isEmpty() && !QFileInfo(path).isFile())
      return refuse(QStringLiteral("DTDファイル %1 が見つかりません。").arg(path), box);
  }
  for (int r = 0; r < positions_->rowCount(); ++r) {
    int filled = 0;
    for (int c = 1; c < positions_->columnCount(); ++c) filled += positions_->item(r, c)->text().trimmed().isEmpty() ? 0 : 1;
    // A row with nothing in it means a boring without a position and is accepted. Once one cell is
    // filled, the loop below demands them all.
    if (filled == 0) continue;
    for (int c = 1; c < positions_->columnCount(); ++c) {
      QTableWidgetItem* item = positions_->item(r, c);
      // With 35, 41 and 22.5 typed for the latitude and the rest blank, columns 1 to 3 pass and
      // column 4 fails, so the cursor goes to that cell and the message names 経度_度.
      if (positionItemValid(c, item->text().trimmed())) continue;
      positions_->setCurrentItem(item);
      return refuse(QStringLiteral("ボーリング %1 の%2が正しくありません。位置は全部の欄を埋めるか、全部を空欄にしてください。")
                        .arg(positions_->item(r, 0)->text(), kPositionColumns[c]),
                    positions_);
    }
  }
  if (tool_.isEmpty()) return refuse(QStringLiteral("電子納品に使うkelvora-cliがプログラムのフォルダにありません。"), nullptr);

  // A fresh temporary folder for each run. The earlier one can go with its positions.csv because
  // running() was false above, so no tool is still using it.
  delete workDir_;
  workDir_ = new QTemporaryDir;
  // The arguments stay separate list entries, and QProcess passes them on without a shell, so
  // paths with spaces need no quoting here.
  QStringList args{QStringLiteral("package")};
  args << inputs << QStringLiteral("-o") << folder << QStringLiteral("--json") << QStringLiteral("--progress");
  // The settings and exchange files are passed on when they exist; otherwise the option is left
  // out altogether instead of naming a file that is not there.
  if (!state_.appFolder.empty()) {
    const QString settings = QString::fromStdString(settingsFilePath(state_.appFolder));
    if (QFileInfo(settings).isFile()) args << QStringLiteral("--settings") << settings;
    const QString memory = QString::fromStdString(exchangeMemoryPath(state_.appFolder));
    if (QFileInfo(memory).isFile()) args << QStringLiteral("--exchange") << memory;
  }
  if (!dtd_->text().trimmed().isEmpty()) args << QStringLiteral("--dtd") << dtd_->text().trimmed();
  if (!grndtstDtd_->text().trimmed().isEmpty()) args << QStringLiteral("--grndtst-dtd") << grndtstDtd_->text().trimmed();
  if (const QString csv = positionsCsv(); !csv.isEmpty()) {
    const QString path = workDir_->filePath(QStringLiteral("positions.csv"));
    const QByteArray bytes = csv.toUtf8();
    // The table has to be complete on disk before the tool starts, as it gets the path and not the
    // data. Leaving here still keeps the outcome of the previous run.
    if (!writeFileAtomically(path.toStdString(), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))).ok)
      return refuse(QStringLiteral("位置の表を一時ファイルに書き出せませんでした。"), nullptr);
    args << QStringLiteral("--positions") << path;
  }
  if (replace_->isChecked()) args << QStringLiteral("--replace");

  // No refusal follows from here on, so the choices can be remembered and the previous result
  // dropped.
  lastChoice() = {folder_->text(), dtd_->text(), grndtstDtd_->text()};
  // current_ is filled while the tool runs; outcome_ stays empty until onFinished copies the
  // finished record into it.
  current_ = DeliveryOutcome{};
  current_.inputs = inputs;
  outcome_.reset();
  stdoutText_.clear();
  stderrRest_.clear();
  delete process_;
  process_ = new QProcess(this);
  connect(process_, &QProcess::readyReadStandardOutput, this,
          [this] { stdoutText_ += QString::fromUtf8(process_->readAllStandardOutput()); });
  connect(process_, &QProcess::readyReadStandardError, this, [this] {
    stderrRest_ += QString::fromUtf8(process_->readAllStandardError());
    qsizetype at;
    // A chunk may end in the middle of a line. Whole lines are handed on, and the remainder waits
    // in stderrRest_ for the next chunk or for onFinished.
    while ((at = stderrRest_.indexOf(QLatin1Char('\n'))) >= 0) {
      onProgressLine(stderrRest_.left(at));
      stderrRest_.remove(0, at + 1);
    }
  });
  connect(process_, &QProcess::finished, this, &FrmDelivery::onFinished);

  progress_ = new QProgressDialog(QStringLiteral("調査 0 / %1 を作成しました").arg(inputs.size()), QStringLiteral("中止"),
                                  0, static_cast<int>(inputs.size()), this);
  progress_->setObjectName(QStringLiteral("DlgProgress"));
  progress_->setWindowTitle(kCaption);
  progress_->setWindowModality(Qt::WindowModal);
  // Without this the box would wait to see whether the run takes long; with 0 it comes up at once.
  progress_->setMinimumDuration(0);
  // Reaching the last survey must not close or reset the box, since the tool may still be working;
  // onFinished hides it.
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setValue(0);
  // Reserves room for the longer text that cancelRun puts in, measured in the window's font plus
  // 48 pixels of margin.
  progress_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("中止しています… (書いている試験を書き終えてから止まります)")) + 48);
  connect(progress_, &QProgressDialog::canceled, this, &FrmDelivery::cancelRun);
  // Stays off until onFinished turns it on again; the running() test at the top of startRun guards
  // against calls that do not come from the button.
  make_->setEnabled(false);
  process_->start(tool_, args);
  return true;
}

// Sorts one stderr line: progress moves the box, blank lines and skip notices are dropped, and the
// rest is kept as a message for the summary.
void FrmDelivery::onProgressLine(const QString& line) {
  if (line.startsWith(kProgressPrefix)) {
    // "kelvora-cli: progress 3/12" leaves "3" and "12": the bar goes to 3 and the label names
    // both. A line without exactly two parts changes nothing and does not become a message.
    const QStringList nm = line.mid(kProgressPrefix.size()).split(QLatin1Char('/'));
    if (nm.size() == 2 && progress_) {
      progress_->setValue(nm[0].toInt());
      // Progress may still come in after the user has pressed 中止, and must not put the ordinary
      // text back over the stopping notice.
      progress_->setLabelText(current_.stopped ? QStringLiteral("中止しています…")
                                               : QStringLiteral("調査 %1 / %2 を作成しました").arg(nm[0], nm[1]));
    }
    return;
  }
  QString text = line;
  // 13 is the length of "kelvora-cli: " with its space.
  if (text.startsWith(QLatin1String("kelvora-cli: "))) text = text.mid(13);
  // A skipped survey is named with its reason in the summary's own list.
  if (!text.trimmed().isEmpty() && !text.contains(QLatin1String(": skipped: "))) current_.messages << text;
}

void FrmDelivery::cancelRun() {
  if (!running()) return;
  // Set before the tool is told to end, so that progress lines arriving from now on keep the
  // stopping text and the summary says that the run was stopped.
  current_.stopped = true;
  if (progress_) {
    progress_->setLabelText(QStringLiteral("中止しています… (書いている試験を書き終えてから止まります)"));
    progress_->show();  // a cancelled progress dialog hides itself; it stays until the run ends
  }
  process_->terminate();  // stops between two pairs
}

void FrmDelivery::onFinished() {
  stdoutText_ += QString::fromUtf8(process_->readAllStandardOutput());
  stderrRest_ += QString::fromUtf8(process_->readAllStandardError());
  // The last line may have come without a line break and would still be waiting here. The empty
  // piece that split gives after a final break is dropped by onProgressLine.
  for (const QString& line : stderrRest_.split(QLatin1Char('\n'))) onProgressLine(line);
  stderrRest_.clear();
  current_.started = process_->error() != QProcess::FailedToStart;
  // An exit code means something after a normal end; a process that ended otherwise is recorded as
  // -1.
  current_.exitCode = process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
  if (!current_.started) current_.messages << QStringLiteral("%1 を起動できませんでした: %2").arg(tool_, process_->errorString());
  // The whole of stdout has to be one JSON object, so it is parsed here and not piece by piece.
  // Anything else leaves the summary empty, which deliverySummaryText reports in its own words.
  const QJsonDocument doc = QJsonDocument::fromJson(stdoutText_.trimmed().toUtf8());
  if (doc.isObject()) current_.summary = doc.object();
  // Has to be set before showSummary, which reads outcome_ without testing it, and before
  // runFinished, so that a receiver finds the result in place.
  outcome_ = current_;
  if (progress_) {
    progress_->hide();
    progress_->deleteLater();
  }
  make_->setEnabled(true);
  showSummary();
  emit runFinished();
}

// Needs a finished run, as it reads outcome_ directly. An earlier result window is removed first,
// so the dialog has one at a time.
void FrmDelivery::showSummary() {
  delete summary_;
  summary_ = new QDialog(this);
  summary_->setObjectName(QStringLiteral("DlgSummary"));
  summary_->setWindowTitle(kCaption + QStringLiteral(" - 結果"));
  summary_->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(summary_);
  auto* text = new QPlainTextEdit(deliverySummaryText(*outcome_));
  text->setObjectName(QStringLiteral("TxtSummary"));
  text->setReadOnly(true);
  // Long paths stay on one line and are reached by scrolling, which keeps the indented lists
  // readable.
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox;
  QPushButton* copy = buttons->addButton(QStringLiteral("コピー(&C)"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("CmdCopy"));
  copy->setAutoDefault(false);
  QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole);
  close->setObjectName(QStringLiteral("CmdSummaryClose"));
  close->setDefault(true);
  // Tied to summary_ as its context, so the connection ends with the window that owns the text box
  // the lambda points to.
  connect(copy, &QPushButton::clicked, summary_, [text] { QApplication::clipboard()->setText(text->toPlainText()); });
  connect(close, &QPushButton::clicked, summary_, &QDialog::accept);
  layout->addWidget(buttons);
  summary_->resize(720, 420);
  summary_->setModal(true);
  // show returns at once, unlike exec, so onFinished goes on to emit runFinished while the result
  // is still on the screen.
  summary_->show();
}

}  // namespace kelvora
