#pragma once
// Every sentence the program shows the user, in one table: the core returns result codes,
// and these functions turn them into the Japanese texts of the message boxes.

#include <QString>
#include <QStringList>
#include <string>

namespace kelvora {

struct MeasurementRead;
struct MeasurementWrite;
struct MeasurementTextField;
struct StratumRead;
struct WriteResult;

namespace messages {

inline const QString kProgramTitle = QStringLiteral("地下水検層");
inline const QString kNewDocumentName = QStringLiteral("新規データ");

inline const QString kContinueQuestion = QStringLiteral("データが変更されています。続けますか？");
inline const QString kQuitQuestion = QStringLiteral("データが変更されています。終了しますか？");
inline const QString kNewCaption = QStringLiteral("新規作成");
inline const QString kOpenCaption = QStringLiteral("ファイルを開く");
inline const QString kQuitCaption = QStringLiteral("プログラムの終了");
inline const QString kSaveCaption = QStringLiteral("ファイルの保存");
inline const QString kColumnInsertCaption = QStringLiteral("列の挿入");

// The filter list of the measurement-file dialogs: each entry is the description the dialog
// shows ("地下水検層ファイル (*.KVX)"), then its pattern in parentheses.
inline const QString kMeasurementFilter =
    QStringLiteral("地下水検層ファイル (*.KVX) (*.KVX);;すべてのファイル (*.*) (*.*)");

// The main window's caption: "地下水検層 - 新規データ" or "地下水検層 - " and the path.
QString windowCaption(const QString& path);

// A page file (PDF, PNG, SVG) that could not be written, with the system's reason.
QString pageFileWriteFailed(const QString& path, const WriteResult& write);

// The question before a page file replaces a file of the same name.
QString replaceFileQuestion(const QString& path);

// An Open that read the file only in part (or not at all although it exists): where and why
// reading stopped. Empty when the file was read completely.
QString readIncomplete(const QString& path, const MeasurementRead& read, bool fileExisted);

// Why the layers of a stratum file were not read: it could not be opened, it is a boring
// exchange document of a version whose layers are not read, or it has no known layout.
QString stratumNotReadReason(const StratumRead& read);

// What a stratum file that was read could not give: the lines naming damaged XML and bytes
// that are not Shift_JIS (empty when the file was read whole).
QString stratumPartReadDetail(const StratumRead& read);

// After Open: the stratum file the survey links to was found but could not be read, or only in
// part. Empty when it was read whole or no link was followed.
QString linkedStratumIncomplete(const MeasurementRead& read);

// 上書保存 of a document whose file was read only in part: overwrite it with what was read?
QString overwriteReadInPartQuestion(const QString& path);

// 列挿入 would push the last time column, labelled label, out of the grid with its values.
QString columnInsertLosesQuestion(const QString& label);

// The label of a text field of the measurement file as the main window names it.
QString fieldLabel(const MeasurementTextField& field);

// Before a write: the fields named hold characters Shift_JIS cannot hold; write them as "?"?
QString unencodableQuestion(const QStringList& fieldLabels);

// A resistivity conversion factor of 0, or one that is not a number (or too large to hold):
// every converted value would be 0 or nothing. The options and the exchange dialog refuse it.
QString conversionFactorRefusedText();

// Why a write failed, from the system's error number: "読み取り専用のファイルシステムです",
// "ディスクの空きがありません" …; the system's own text for a number without an entry, and a
// general sentence when neither is known.
QString systemErrorText(int errorNumber, const std::string& systemReason = {});
QString failureReason(const WriteResult& write);

// A save that could not write the file: the path and why.
QString writeFailed(const QString& path, const WriteResult& write);

// A save that wrote the file but had to write double quotes inside texts as "”". Empty when
// none. (Characters the file cannot hold at all are asked about before the write.)
QString writeChangedQuotes(const MeasurementWrite& write);

// The settings file could not be written at shutdown (the program still ends).
QString settingsWriteFailed(const QString& path, const WriteResult& write);

// The data sheet (XML), the exchange memory file or the chart's PDF could not be written.
QString xmlWriteFailed(const QString& path, const WriteResult& write);
QString exchangeMemoryWriteFailed(const QString& path, const WriteResult& write);
QString pdfWriteFailed(const QString& path, const WriteResult& write);

// The print job on the printer could not be started.
QString printFailed(const QString& printerName);

// Some characters of the settings could not be held by the settings file.
QString settingsWriteChangedText();

// Rows after the empty row firstRow (0-based) hold values in rowCount rows: they are not
// written. label0 and label3 are the labels of time columns 0 and 3, which end the data.
QString rowsLeftOutQuestion(int firstRow, int rowCount, const QString& label0, const QString& label3);

// A grid cell as messages name it: "7行目の「10分後」" (row 0-based; label the column's).
QString cellName(int row, const QString& columnLabel);

// The first few of a list of names, joined with "、", and how many more there are: "a、b、c ほか 4 個".
// total, when given, is how many there are in all (names may list only the first of them).
QString someNames(const QStringList& names, int named = 5, int total = -1);

// A line of a table file named in a message: "21行目（No.19）", or "21行目" when it names no
// grid row (gridNo 0).
QString tableLineName(int line, int gridNo);

// After a block paste: the cells that were not numbers, emptied (the first few named).
QString pasteSkippedCellsNote(const QStringList& cellNames);

// After CSV読み込み: the lines of the file left out, and the cells that did not read and were
// left empty ("ファイルの23行目（No.21）の「10分後」"); total as for someNames.
QString csvBadLinesText(const QStringList& lineNames, int total = -1);
QString csvBadCellsText(const QStringList& cellNames, int total = -1);

// Before the data sheet is written: cells of the data rows that hold nothing, which the data
// sheet writes as measured 0.00 (the first few named).
QString emptySheetCellsParagraph(const QStringList& cellNames);

// The exchange dialog's 標高 still holds the value remembered for another survey, which
// differs from this survey's 孔口標高: the box's note, and the paragraph of the question
// before writing.
QString carriedElevationNote(const QString& recordElevation);
QString carriedElevationParagraph(const QString& shownElevation, const QString& recordElevation);

// The remembered 緯度 and 経度 were typed for another survey (its name and boring number).
QString carriedPositionParagraph(const QString& surveyName, const QString& boringNo);

// Status-line notes of a number box that was left: its text did not read as a number, or was
// a number too large to be held; shown is what the box shows now (the stored value).
QString notANumberNote(const QString& typed, const QString& shown);
QString numberOutOfRangeNote(const QString& typed, const QString& shown);

// Notes and the preview's message about the scale box: a text that does not begin with "1/"
// cannot be left; a scale whose denominator is not a positive number cannot be drawn.
QString scaleNeedsPrefixNote();
QString scaleUnusableNote(const QString& scaleText);
QString scaleCannotBeDrawn(const QString& scaleText);

}  // namespace messages
}  // namespace kelvora
