/*
 * Puts the program's questions to the user with Qt's message boxes and its file, colour and
 * page-setup dialogs, turning a cancelled file or colour dialog into an empty optional. Filters
 * are widened by anyCaseFileFilter before a file dialog gets them, and prepareFileDialog runs
 * before the modes are set. saveFileName is saveFileChoice without the filter index. Each call
 * waits for its dialog to close, and nothing is kept between calls.
 */
#include "app/UserPrompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStringList>
#include <algorithm>

namespace kelvora {
namespace {

// PromptIcon::None leaves the switch and gets NoIcon from the last return, as would a value
// outside the enum.
QMessageBox::Icon toIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Critical: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// Only the last pair of brackets in an entry is taken as its patterns, so "PDF (*.pdf) (*.pdf)"
// keeps the first group as description and ends in "(*.[Pp][Dd][Ff])". Entries without brackets
// pass unchanged, and the order of the entries stays, which saveFileChoice needs for its index.
QString anyCaseFileFilter(const QString& filter) {
  QStringList out;
  for (const QString& entry : filter.split(QStringLiteral(";;"))) {
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
    const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) {
      out << entry;
      continue;
    }
    QString patterns;
    for (const QChar c : entry.mid(open + 1, close - open - 1)) {
      // Digits, dots, wildcards and letters without case, such as kana, have equal lower and upper
      // forms and are copied as they are.
      if (c.isLetter() && c.toLower() != c.toUpper()) {
        patterns += QLatin1Char('[') + c.toUpper() + c.toLower() + QLatin1Char(']');
      } else {
        patterns += c;
      }
    }
    out << entry.left(open + 1) + patterns + entry.mid(close);
  }
  return out.join(QStringLiteral(";;"));
}

// Month and day are padded to two digits but the hour is not: 5 January 2026, 09:07 gives
// "2026/01/05 9:07". An invalid time gives an empty text.
QString fileDialogTime(const QDateTime& time) { return time.toString(QStringLiteral("yyyy/MM/dd H:mm")); }

namespace {

// The file list of Qt's own dialog with the modification times in the Japanese form.
class FileTimeModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    // Column 3 of QFileSystemModel is the modification time. The index belongs to this proxy, so
    // it is mapped to the source model before the file is looked up; other columns and roles pass
    // through.
    if (role == Qt::DisplayRole && index.column() == 3) {
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return fileDialogTime(files->lastModified(mapToSource(index)));
    }
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

void prepareFileDialog(QFileDialog& dialog) {
#ifdef Q_OS_WIN
  // Windows' own dialog shows the times as the system is set to.
  Q_UNUSED(dialog);
#else
  // This comes first because the proxy model and the child widgets looked up below belong to Qt's
  // own dialog, not to a native one.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The dialog is the model's parent and deletes it; setProxyModel puts it between the file system
  // model and the views.
  dialog.setProxyModel(new FileTimeModel(&dialog));
  // "treeView" and "splitter" are object names inside Qt's dialog. If the list is not found, the
  // dialog keeps its usual sizes; if only the splitter is missing, just the side bar's width is
  // left alone.
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list) return;
  // Widths from the list's own font, so they hold at every scale of the screen.
  const QFontMetrics fm(list->font());
  const int margin = fm.horizontalAdvance(QStringLiteral("MM"));
  const int widths[] = {
      fm.horizontalAdvance(QStringLiteral("地下水検層調査２０２６年度 No.12.KVX")) + margin,  // name
      fm.horizontalAdvance(QStringLiteral("1,023.99 KiB")) + margin,                     // size
      fm.horizontalAdvance(QStringLiteral("平文テキストドキュメント")) + margin,  // type, as the system names it
      fm.horizontalAdvance(fileDialogTime(QDateTime(QDate(2026, 12, 28), QTime(23, 59)))) + margin,  // time
  };
  QHeaderView* header = list->header();
  // With stretching on, the time column would take whatever width is left instead of the one
  // measured for it.
  header->setStretchLastSection(false);
  int total = 0;
  for (int c = 0; c < 4; ++c) {
    header->resizeSection(c, widths[c]);
    total += widths[c];
  }
  // The side bar wide enough for its places ("コンピュータ" and the home folder's name).
  const int sideBar = fm.horizontalAdvance(QStringLiteral("コンピュータ")) + fm.height() * 2 + margin;
  if (auto* split = dialog.findChild<QSplitter*>(QStringLiteral("splitter")); split && split->count() == 2)
    split->setSizes({sideBar, total + margin});
  // The dialog shows all four columns beside its side bar, as far as the screen allows.
  const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
  const int available = screen ? screen->availableGeometry().width() : 1280;
  // With total 700, side bar 130 and margin 25 the dialog wants 930 pixels; a wider dialog keeps
  // its width, and a screen with 800 available limits it to 800.
  const int wanted = total + sideBar + 4 * margin;
  dialog.resize(std::min(std::max(dialog.width(), wanted), available), std::max(dialog.height(), fm.height() * 26));
#endif
}

namespace {

// Escape or closing the box counts as No whichever button is the default, since Qt takes the only
// No button as the escape button.
bool askWithDefault(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon,
                    QMessageBox::StandardButton defaultButton) {
  QMessageBox box(toIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(defaultButton);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool QtUserPrompts::askYesNo(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) {
  return askWithDefault(parent, caption, text, icon, QMessageBox::Yes);
}

bool QtUserPrompts::askYesNoDefaultNo(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) {
  return askWithDefault(parent, caption, text, icon, QMessageBox::No);
}

PromptAnswer QtUserPrompts::askYesNoCancel(QWidget* parent, const QString& caption, const QString& text,
                                           PromptIcon icon) {
  QMessageBox box(toIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    // Every result other than Yes and No ends here, so leaving the box is not mistaken for a No.
    default: return PromptAnswer::Cancel;
  }
}

void QtUserPrompts::inform(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) {
  QMessageBox box(toIcon(icon), caption, text, QMessageBox::Ok, parent);
  box.exec();
}

std::optional<QString> QtUserPrompts::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                                   const QString& filter) {
  QFileDialog dlg(parent, caption, folder, anyCaseFileFilter(filter));
  prepareFileDialog(dlg);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::AnyFile);  // a name that does not exist is accepted
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  dlg.setOption(QFileDialog::HideNameFilterDetails);
  // An accepted dialog without a selection counts as cancelled, so first() has an entry to return.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().first();
}

// A list that is returned holds at least one path.
std::optional<QStringList> QtUserPrompts::openFileNames(QWidget* parent, const QString& caption,
                                                        const QString& folder, const QString& filter) {
  QFileDialog dlg(parent, caption, folder, anyCaseFileFilter(filter));
  prepareFileDialog(dlg);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFiles);
  dlg.setOption(QFileDialog::HideNameFilterDetails);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles();
}

std::optional<QString> QtUserPrompts::folderName(QWidget* parent, const QString& caption, const QString& folder) {
  QFileDialog dlg(parent, caption, folder);
  prepareFileDialog(dlg);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().first();
}

std::optional<QString> QtUserPrompts::saveFileName(QWidget* parent, const QString& caption, const QString& presetPath,
                                                   const QString& filter) {
  const auto choice = saveFileChoice(parent, caption, presetPath, filter);
  if (!choice) return std::nullopt;
  return choice->path;
}

// The dialog does not ask before an existing file is chosen, so a caller that wants the question
// must put it itself, as saveChartToFile does.
std::optional<UserPrompts::SaveChoice> QtUserPrompts::saveFileChoice(QWidget* parent, const QString& caption,
                                                                     const QString& presetPath, const QString& filter) {
  const QString filters = anyCaseFileFilter(filter);
  QFileDialog dlg(parent, caption, presetPath, filters);
  prepareFileDialog(dlg);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  dlg.setOption(QFileDialog::HideNameFilterDetails);
  // A folder is where the dialog starts, with no name typed; a file is preset as the name.
  if (!presetPath.isEmpty() && !QFileInfo(presetPath).isDir()) dlg.selectFile(presetPath);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  // The dialog was given the widened filters, so its answer is looked up among those and not in
  // the caller's text. The second entry gives 1; no match gives -1, which becomes 0 below.
  const int index = static_cast<int>(filters.split(QStringLiteral(";;")).indexOf(dlg.selectedNameFilter()));
  return SaveChoice{dlg.selectedFiles().first(), std::max(0, index)};
}

std::optional<QColor> QtUserPrompts::chooseColor(QWidget* parent, const QColor& initial) {
  const QColor c = QColorDialog::getColor(initial, parent);
  // QColorDialog returns an invalid colour when it is cancelled.
  if (!c.isValid()) return std::nullopt;
  return c;
}

void QtUserPrompts::printSetup(QWidget* parent) {
  // A printer of the dialog's own: nothing it sets reaches the program's current printer.
  QPrinter printer;
  // The dialog works on the printer through this pointer, so the printer is declared first and
  // destroyed last.
  QPageSetupDialog dialog(&printer, parent);
  dialog.exec();
}

}  // namespace kelvora
