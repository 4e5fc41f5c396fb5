/*
 * Installs one shared event filter, owned by root, on the push buttons found under it at the time
 * of the call; it turns a plain Enter or Return press into a click.
 */
#include "app/ButtonKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace kelvora {
namespace {

class EnterPressesButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The number pad's Enter carries KeypadModifier, so that one is let through; Shift, Ctrl or
    // Alt leaves the key alone.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
  }
};

}  // namespace

void pressButtonsOnEnter(QWidget* root) {
  auto* filter = new EnterPressesButton(root);
  QList<QPushButton*> buttons = root->findChildren<QPushButton*>();
  if (auto* self = qobject_cast<QPushButton*>(root)) buttons.append(self);
  for (QPushButton* b : buttons) b->installEventFilter(filter);
}

}  // namespace kelvora
