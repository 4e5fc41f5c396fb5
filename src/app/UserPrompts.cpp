#include "app/UserPrompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace kelvora {
namespace {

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

bool QtUserPrompts::askYesNo(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) {
  QMessageBox box(toIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void QtUserPrompts::inform(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) {
  QMessageBox box(toIcon(icon), caption, text, QMessageBox::Ok, parent);
  box.exec();
}

std::optional<QString> QtUserPrompts::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                                   const QString& filter) {
  QFileDialog dlg(parent, caption, folder, filter);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::AnyFile);  // a name that does not exist is accepted
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  dlg.setOption(QFileDialog::HideNameFilterDetails, false);
  dlg.setOption(QFileDialog::DontUseCustomDirectoryIcons);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().first();
}

std::optional<QString> QtUserPrompts::saveFileName(QWidget* parent, const QString& caption, const QString& presetPath,
                                                   const QString& filter) {
  QFileDialog dlg(parent, caption, presetPath, filter);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  if (!presetPath.isEmpty()) dlg.selectFile(presetPath);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().first();
}

std::optional<QColor> QtUserPrompts::chooseColor(QWidget* parent, const QColor& initial) {
  const QColor c = QColorDialog::getColor(initial, parent);
  if (!c.isValid()) return std::nullopt;
  return c;
}

}  // namespace kelvora
