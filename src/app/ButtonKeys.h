#pragma once
// Keys of command buttons as on the system the users know.

class QWidget;

namespace kelvora {

// Makes Enter and Return on any focused command button under root (root included) press it,
// as Space does: the program's buttons are not default buttons, and the main window is no
// dialog, so Qt alone would let those keys pass.
void pressButtonsOnEnter(QWidget* root);

}  // namespace kelvora
