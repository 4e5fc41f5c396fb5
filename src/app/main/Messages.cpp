/*
 * Composes the Japanese texts the program shows: the window caption, questions, failure reports
 * and short notes. The functions return a QString and display nothing; they keep no state, so a
 * text depends on the arguments alone. Where there may be nothing to report, an empty string says
 * so, and the caller has to test for it before showing a box. Reports of failed writes get their
 * reason through failureReason, which turns the error number into a sentence.
 */
#include "app/main/Messages.h"

#include <QDir>
#include <cerrno>

#include "core/record/MeasurementFile.h"
#include "core/record/MeasurementRecord.h"
#include "core/strata/StratumFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/FileIO.h"

namespace kelvora::messages {
namespace {

// Shows a path the way the platform writes it: on Windows C:/data/a becomes C:\data\a, elsewhere
// it stays as it is. For display, not for opening files.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// An empty path stands for a document that has no file yet and shows the new-document name
// instead.
QString windowCaption(const QString& path) {
  return kProgramTitle + QStringLiteral(" - ") + (path.isEmpty() ? kNewDocumentName : QDir::toNativeSeparators(path));
}

// Meant for a read that gave no table. A kind without its own case, even one that was read, falls
// to the default text about an unknown first line, so callers check tableRead() first.
QString stratumNotReadReason(const StratumRead& r) {
  switch (r.kind) {
    case StratumFileKind::CannotOpen: return QStringLiteral("ファイルを開けませんでした。");
    case StratumFileKind::BoringExchangeNotRead:
      return QStringLiteral("ボーリング交換用データの版（DTD_version「%1」）の地層は読み込めません。"
                            "読み込めるのは 2.00 以降の版です。")
          .arg(r.exchangeVersion.empty() ? QStringLiteral("なし") : QString::fromStdString(r.exchangeVersion));
    case StratumFileKind::BoringExchangeParserMissing:
      return QStringLiteral("XMLを読む部品を読み込めなかったため、ボーリング交換用データを読み込めません。");
    case StratumFileKind::XmlEncodingNotRead:
      return QStringLiteral("XMLの文字コード「%1」は読み込めません。読み込めるのは Shift_JIS（Windows-31J、CP932）と UTF-8 です。")
          .arg(QString::fromStdString(r.xmlEncoding));
    default:
      return QStringLiteral("地層区分ファイルとして読める形式ではありません"
                            "（1行目が「QXM Lv305」「RZK Lv305」「RZK Lv305 2004」のどれでもありません）。");
  }
}

// The three findings are independent and may all appear. Each begins with its own line break, so
// the result can be put straight after a path, and it is empty when none applies.
QString stratumPartReadDetail(const StratumRead& r) {
  QString text;
  if (r.damaged) {
    // A Clm file is line based, so its text can name the likely damage; the other kinds get the
    // XML wording.
    text += r.kind == StratumFileKind::Clm
                ? QStringLiteral("\nファイルが途中で壊れています（数値として読めない深度か、地層名のない深度があります）。"
                                 "壊れた箇所より前の地層を読み込みました。")
                : QStringLiteral("\nXMLが途中で壊れています。壊れた箇所より前の地層を読み込みました。");
  }
  if (r.entitiesLeftOut)
    text += QStringLiteral("\n地層名か深度に実体参照（&…;）があり、その部分は読み込んでいません。");
  if (!r.clean) text += QStringLiteral("\nシフトJISとして読めない文字があり、「�」として読み込みました。");
  return text;
}

// Empty when no link was followed or the linked file was read whole. The unread case is tested
// before the partial one, because the two texts differ in what they promise: no strata on the
// chart, or some.
QString linkedStratumIncomplete(const MeasurementRead& read) {
  if (!read.stratumLinkFollowed) return {};
  const QString path = QDir::toNativeSeparators(QString::fromStdString(read.stratumPathUsed));
  if (!read.stratum.tableRead()) {
    return QStringLiteral("リンクされている地層区分ファイルを読み込めませんでした。\n%1\n%2\n解析図には地層区分が描かれません。")
        .arg(path, stratumNotReadReason(read.stratum));
  }
  if (read.stratum.whole()) return {};
  // No line break stands between %1 and %2, since the detail brings its own. Path and detail go
  // into one arg call, so a path that contains "%2" is not filled in a second time.
  return QStringLiteral("リンクされている地層区分ファイルの一部しか読み込めませんでした。\n%1%2")
      .arg(path, stratumPartReadDetail(read.stratum));
}

// `complete` alone decides whether anything is reported. After that, the stop reason gives the
// first detail line and unreadable characters may add another.
QString readIncomplete(const QString& path, const MeasurementRead& read, bool fileExisted) {
  if (read.complete) return {};
  QString detail;
  switch (read.stop) {
    case ReadStop::CannotOpen:
      // A file that was not there at all is no reading error here, so the result is empty and the
      // caller must deal with that case.
      if (!fileExisted) return {};
      detail = QStringLiteral("ファイルを読み込めませんでした。");
      break;
    case ReadStop::EndOfFile:
      detail = QStringLiteral("%1行目でファイルが終わっていて、必要な項目が足りません。").arg(read.stopLine);
      break;
    case ReadStop::NotANumber:
      detail = QStringLiteral("%1行目（%2番目の項目）に数値として読めない項目があります。")
                   .arg(read.stopLine)
                   .arg(read.stopItem);
      break;
    case ReadStop::OutOfRange:
      detail = QStringLiteral("%1行目（%2番目の項目）の数値が範囲を超えています。")
                   .arg(read.stopLine)
                   .arg(read.stopItem);
      break;
    // The reading did not stop early, so the detail comes from the unreadable characters below.
    case ReadStop::None:
      break;
  }
  if (!read.clean) {
    // The break is added just when a stop reason precedes it; otherwise the text would contain a
    // blank line.
    if (!detail.isEmpty()) detail += QLatin1Char('\n');
    detail += QStringLiteral("シフトJISとして読めない文字があり、「�」として読み込みました。");
  }
  // Nothing was loaded in this case, so the closing sentence about showing the part that was read
  // would be untrue.
  if (read.stop == ReadStop::CannotOpen) {
    return QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), detail);
  }
  return QStringLiteral("ファイルの一部しか読み込めませんでした。\n%1\n%2\n読み込めた部分を表示しています。")
      .arg(QDir::toNativeSeparators(path), detail);
}

// The text promises that No leads to saving under another name, so the caller must treat No that
// way and not as a plain cancel.
QString overwriteReadInPartQuestion(const QString& path) {
  return QStringLiteral("このファイルは一部しか読み込めませんでした。\n%1\n上書保存すると、読み込めなかった部分は失われます。\n\n"
                        "上書きしますか？（「いいえ」で別の名前を付けて保存します）")
      .arg(QDir::toNativeSeparators(path));
}

QString columnInsertLosesQuestion(const QString& label) {
  return QStringLiteral("最後の列「%1」に値があります。\n列を挿入すると、この列の水位と値は失われます。\n\n挿入しますか？").arg(label);
}

// The switch has no default, which lets the compiler warn when a new source lacks a label. A value
// outside the cases gives an empty label.
QString fieldLabel(const MeasurementTextField& field) {
  using S = MeasurementTextField::Source;
  switch (field.source) {
    case S::SurveyName: return QStringLiteral("調査名");
    case S::BoringNo: return QStringLiteral("ボーリング番号");
    case S::ScaleText: return QStringLiteral("図の縮尺");
    case S::TestDate: return QStringLiteral("試験日");
    case S::Tester: return QStringLiteral("試験者");
    case S::ChartName: return QStringLiteral("図名");
    case S::Notes: return QStringLiteral("記事");
    case S::StratumLink: return QStringLiteral("地層区分ファイル");
    // index counts from 0 and the user counts from 1: index 2 is shown as column 3. The same holds
    // for the markers.
    case S::TimeLabel: return QStringLiteral("経過時間の見出し（%1列目）").arg(field.index + 1);
    case S::Marker: return QStringLiteral("マーカー（%1列目）").arg(field.index + 1);
    case S::Unit: return QStringLiteral("比抵抗の単位");
  }
  return {};
}

// Expects at least one label; with an empty list the question would name no field. Each label gets
// its own line.
QString unencodableQuestion(const QStringList& fieldLabels) {
  QString text = QStringLiteral("次の項目に、Shift_JIS で表せない文字（𠮷や絵文字など）があります。\n\n");
  for (const QString& l : fieldLabels) text += QStringLiteral("　・") + l + QLatin1Char('\n');
  text += QStringLiteral("\nこれらの文字は「?」として書き込まれます。このまま書き込みますか？");
  return text;
}

QString conversionFactorRefusedText() {
  return QStringLiteral("比抵抗値換算係数が 0 か、数値ではありません。\n0 以外の数値を入力してください。");
}

// Known error numbers get a fixed sentence. For the others the system's own wording is shown if
// there is one, and last of all a text saying the cause is unknown, so the result is not empty.
QString systemErrorText(int errorNumber, const std::string& systemReason) {
  switch (errorNumber) {
    case EROFS: return QStringLiteral("読み取り専用のファイルシステムです。");
    case ENOSPC: return QStringLiteral("ディスクの空きがありません。");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("ディスクの使用量の上限に達しています。");
#endif
    case EACCES:
    case EPERM: return QStringLiteral("書き込む権限がありません。");
    // Opening a file for writing normally creates it, so "no such entry" points to the folder, not
    // the file. The wording would mislead for a failed read.
    case ENOENT: return QStringLiteral("フォルダがありません。");
    case ENOTDIR: return QStringLiteral("パスの途中にフォルダでないものがあります。");
    case EISDIR: return QStringLiteral("同じ名前のフォルダがあります。");
    case EFBIG: return QStringLiteral("ファイルが大きすぎます。");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が長すぎます。");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("ファイルが使用中です。");
    case EIO: return QStringLiteral("ディスクの読み書きでエラーが起きました。");
    case EMFILE:
    case ENFILE: return QStringLiteral("開いているファイルが多すぎます。");
    case EINVAL: return QStringLiteral("このファイル名は使えません。");
    default: break;
  }
  if (!systemReason.empty()) return QStringLiteral("システムのエラー: %1").arg(QString::fromStdString(systemReason));
  return QStringLiteral("原因は不明です。");
}

// The one way from a WriteResult to its reason, so a new error text in systemErrorText reaches all
// the write reports below.
QString failureReason(const WriteResult& write) { return systemErrorText(write.errorNumber, write.reason); }

QString writeFailed(const QString& path, const WriteResult& write) {
  return QStringLiteral("ファイルを書き込めませんでした。\n%1\n%2\nデータは保存されていません。")
      .arg(native(path), failureReason(write));
}

// Empty when no quote was replaced. With three replacements the note gives the number 3.
QString writeChangedQuotes(const MeasurementWrite& write) {
  if (write.quotesReplaced == 0) return {};
  return QStringLiteral("文字の中の「\"」（%1か所）を「”」に置き換えて保存しました。").arg(write.quotesReplaced);
}

// Tells the user that the changes still apply now but will not be there at the next start.
QString settingsWriteFailed(const QString& path, const WriteResult& write) {
  return QStringLiteral("設定ファイルを書き込めませんでした。\n%1\n%2\n今回変更した設定は次回に引き継がれません。")
      .arg(native(path), failureReason(write));
}

QString xmlWriteFailed(const QString& path, const WriteResult& write) {
  return QStringLiteral("XMLファイルを書き込めませんでした。\n%1\n%2").arg(native(path), failureReason(write));
}

QString exchangeMemoryWriteFailed(const QString& path, const WriteResult& write) {
  return QStringLiteral("入力内容を記憶ファイル KVXEXCH.INI に保存できませんでした。\n%1\n%2").arg(native(path), failureReason(write));
}

QString pageFileWriteFailed(const QString& path, const WriteResult& write) {
  return QStringLiteral("ファイルを保存できませんでした。\n%1\n%2").arg(native(path), failureReason(write));
}

QString replaceFileQuestion(const QString& path) {
  return QStringLiteral("%1 は既にあります。\n置き換えますか？").arg(native(path));
}

QString pdfWriteFailed(const QString& path, const WriteResult& write) {
  return QStringLiteral("PDFファイルを保存できませんでした。\n%1\n%2").arg(native(path), failureReason(write));
}

// There is no error number to translate here, so the text lists what the user can check.
QString printFailed(const QString& printerName) {
  return QStringLiteral("プリンタ「%1」で印刷を開始できませんでした。\nプリンタの電源、接続、設定を確かめてください。").arg(printerName);
}

QString settingsWriteChangedText() {
  return QStringLiteral("設定ファイルに書けない文字があったため、「?」に置き換えて保存しました。");
}

// firstRow is the index, from 0, of the first row whose listed cells are empty, so it also equals
// the number of rows kept before it. With firstRow 4 and rowCount 3 the text says that row 5 is
// empty, the data counts up to row 4, and 3 rows with values are not written.
QString rowsLeftOutQuestion(int firstRow, int rowCount, const QString& label0, const QString& label3) {
  // With firstRow 0 the general wording would say "up to row 0", so it has its own sentence.
  const QString end = firstRow == 0 ? QStringLiteral("データは1行もないものとして扱われます。")
                                    : QStringLiteral("データは%1行目までとして扱われます。").arg(firstRow);
  return QStringLiteral("%1行目の「%2」～「%3」が空のため、%4\n%1行目から後の、値のある%5行は書き込まれません。\n\n"
                        "このまま書き込みますか？")
      .arg(firstRow + 1)
      .arg(label0, label3, end)
      .arg(rowCount);
}

// row counts from 0: row 0 is shown as row 1.
QString cellName(int row, const QString& columnLabel) {
  return QStringLiteral("%1行目の「%2」").arg(row + 1).arg(columnLabel);
}

// Shows at most `named` names and counts the rest. A caller that collected just some of the names
// passes the true total: 20 names with total 57 end in "37 more". A negative total means the list
// is complete, so 25 names with a limit of 20 end in "5 more".
QString someNames(const QStringList& names, int named, int total) {
  if (total < 0) total = static_cast<int>(names.size());
  const QStringList shown = names.mid(0, named);
  QString text = shown.join(QStringLiteral("、"));
  if (total > shown.size()) text += QStringLiteral(" ほか %1 個").arg(total - shown.size());
  return text;
}

QString tableLineName(int line, int gridNo) {
  return gridNo > 0 ? QStringLiteral("%1行目（No.%2）").arg(line).arg(gridNo) : QStringLiteral("%1行目").arg(line);
}

QString pasteSkippedCellsNote(const QStringList& cellNames) {
  return QStringLiteral("数値でないため空欄にしたセル: %1").arg(someNames(cellNames));
}

// The list is cut at 20 names to keep the box readable, while total still gives the full count.
QString csvBadLinesText(const QStringList& lineNames, int total) {
  return QStringLiteral("次の行は読み込めなかったため、取り込んでいません。\nファイルの%1").arg(someNames(lineNames, 20, total));
}

QString csvBadCellsText(const QStringList& cellNames, int total) {
  return QStringLiteral("次のセルは数値として読めないため、空欄にしました（行のほかの値は取り込んでいます）。\nファイルの%1")
      .arg(someNames(cellNames, 20, total));
}

// The count is the size of the list, so cellNames must hold all the empty cells, not a selection.
// The text ends in a line break so that further paragraphs can follow.
QString emptySheetCellsParagraph(const QStringList& cellNames) {
  return QStringLiteral("データの行に空のセルが %1 個あります（%2）。XMLファイルには測定値 0.00 として書き込まれます。\n")
      .arg(cellNames.size())
      .arg(someNames(cellNames));
}

QString carriedElevationNote(const QString& recordElevation) {
  return QStringLiteral("前回記憶した標高です。このデータの孔口標高は %1 m です。").arg(recordElevation);
}

QString carriedElevationParagraph(const QString& shownElevation, const QString& recordElevation) {
  return QStringLiteral("標高「%1」は前回記憶した値で、このデータの孔口標高 %2 m と異なります。\n")
      .arg(shownElevation, recordElevation);
}

// Without a survey name the boring number stands alone, which avoids an empty pair of quotes.
QString carriedPositionParagraph(const QString& surveyName, const QString& boringNo) {
  const QString survey = surveyName.isEmpty() ? QStringLiteral("「%1」").arg(boringNo)
                                              : QStringLiteral("「%1」の「%2」").arg(surveyName, boringNo);
  return QStringLiteral("緯度・経度は、前回%1のときに入力された値です。この地点の値か確かめてください。\n").arg(survey);
}

namespace {

// An empty value is named as blank, without quotes. Quotes around nothing would be hard to read in
// a note.
QString shownValue(const QString& shown) { return shown.isEmpty() ? QStringLiteral("空欄") : QStringLiteral("「%1」").arg(shown); }

}  // namespace

// For typed "12a" and an empty result, the note says that 12a is not a number and the box was left
// blank. Both texts go into one arg call, so a typed "%2" is shown as typed.
QString notANumberNote(const QString& typed, const QString& shown) {
  return QStringLiteral("「%1」は数値として読めないため、%2としました。").arg(typed, shownValue(shown));
}

// Here shown is the earlier value that was put back, not a converted one. If the box was blank
// before, the sentence is worded differently instead of quoting an empty value.
QString numberOutOfRangeNote(const QString& typed, const QString& shown) {
  if (shown.isEmpty()) return QStringLiteral("「%1」は大きすぎて記録できないため、元の空欄に戻しました。").arg(typed);
  return QStringLiteral("「%1」は大きすぎて記録できないため、元の値「%2」に戻しました。").arg(typed, shown);
}

QString scaleNeedsPrefixNote() {
  return QStringLiteral("図の縮尺は「1/」で始めてください（例: 1/200）。");
}

// One line, fit for a note beside the input. scaleCannotBeDrawn reports the same fault in two
// lines and adds where the scale is entered, for a place where that field is not at hand.
QString scaleUnusableNote(const QString& scaleText) {
  return QStringLiteral("図の縮尺「%1」では解析図を描けません。「1/」の後に正の数を入力してください。").arg(scaleText);
}

QString scaleCannotBeDrawn(const QString& scaleText) {
  return QStringLiteral("図の縮尺「%1」では解析図を描けません。\nメイン画面の図の縮尺に「1/200」のように入力してください。").arg(scaleText);
}

}  // namespace kelvora::messages
