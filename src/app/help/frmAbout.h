#pragma once
// The about box: the program's name, version and description, and the system-information
// button. Modal.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kelvora {

class UserPrompts;

// "ﾊﾞｰｼﾞｮﾝ " and the version: major, ".", minor, "." and the revision as four digits
// ("ﾊﾞｰｼﾞｮﾝ 1.40.0001").
QString versionText(int major, int minor, int revision);

// The version text of this build.
QString buildVersionText();

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  frmAbout(UserPrompts& prompts, QWidget* parent = nullptr);

 private:
  // There is no system-information tool to start on this platform: say so.
  void showSystemInfo();

  UserPrompts& prompts_;
};

}  // namespace kelvora
