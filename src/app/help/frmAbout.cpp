/*
 * Builds the about box in its constructor and formats the version it shows. The version numbers
 * are macros set by the build, with zeros as fallback, and pass through versionText into a label.
 * The controls are children of the dialog in a three-column grid. OK accepts the dialog, while the
 * system information button only shows a message through prompts_, a reference whose object must
 * outlive the dialog.
 */
#include "app/help/frmAbout.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UserPrompts.h"
#include "core/text/NumberText.h"

#ifndef KELVORA_VERSION_MAJOR
// One test covers all three macros: a build that defines the major number must define the other
// two as well, or buildVersionText does not compile.
#define KELVORA_VERSION_MAJOR 0
#define KELVORA_VERSION_MINOR 0
#define KELVORA_VERSION_PATCH 0
#endif

namespace kelvora {

QString versionText(int major, int minor, int revision) {
  // Each arg call fills the lowest-numbered marker still left, so the order of the calls is the
  // order of the numbers. Only the revision is padded: 2, 5 and 13 give 2.5.0013.
  return QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3")
      .arg(major)
      .arg(minor)
      .arg(QString::fromStdString(format(revision, "0000")));
}

QString buildVersionText() {
  return versionText(KELVORA_VERSION_MAJOR, KELVORA_VERSION_MINOR, KELVORA_VERSION_PATCH);
}

frmAbout::frmAbout(UserPrompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("Kelvoraのﾊﾞｰｼﾞｮﾝ情報"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* picIcon = new QLabel(this);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  picIcon->setPixmap(QIcon(QStringLiteral(":/icons/kelvora.svg")).pixmap(48, 48));
  picIcon->setAlignment(Qt::AlignTop);
  auto* lblTitle = new QLabel(QStringLiteral("Kelvora 地下水検層"), this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont titleFont = lblTitle->font();
  // Scaled from the label's own font, so the title keeps its proportion to the other texts: 9
  // points become 13.5.
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
  titleFont.setBold(true);
  lblTitle->setFont(titleFont);
  auto* lblVersion = new QLabel(buildVersionText(), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  auto* lblDescription = new QLabel(
      QStringLiteral("本プログラムは、地下水(食塩)検層データをグラフ化するソフトウエアです。"
                     "測定数値の入力のみで、最低限のグラフ化ができます。"
                     "作図書式の設定を行えば、変化図の色や記号、線種などを変更することができます。"),
      this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));
  lblDescription->setWordWrap(true);
  // A wrapping label can be squeezed narrow and tall; this keeps room for 24 full-width characters
  // a line, 288 pixels when one is 12 wide.
  lblDescription->setMinimumWidth(lblDescription->fontMetrics().horizontalAdvance(QStringLiteral("あ")) * 24);

  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("Line1"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  auto* sysInfo = new QPushButton(QStringLiteral("ｼｽﾃﾑ情報(&S)..."), this);
  sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(sysInfo, &QPushButton::clicked, this, &frmAbout::showSystemInfo);

  auto* grid = new QGridLayout(this);
  // The icon spans the three rows of title, version and description; the separator below crosses
  // all three columns.
  grid->addWidget(picIcon, 0, 0, 3, 1);
  grid->addWidget(lblTitle, 0, 1, 1, 2);
  grid->addWidget(lblVersion, 1, 1, 1, 2);
  grid->addWidget(lblDescription, 2, 1, 1, 2);
  grid->addWidget(line, 3, 0, 1, 3);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(sysInfo);
  grid->addLayout(buttons, 4, 2, Qt::AlignRight);
  grid->setColumnStretch(1, 1);
  // Holds the dialog at the size its layout asks for, so the user cannot resize it and it still
  // fits other fonts.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void frmAbout::showSystemInfo() {
  prompts_.inform(this, QStringLiteral("Kelvora"), QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"),
                  PromptIcon::Information);
}

}  // namespace kelvora
