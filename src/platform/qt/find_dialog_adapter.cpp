#include "platform/qt/find_dialog_adapter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/common_dialogs.h"
#include "platform/qt/adapter.h"

namespace platform::qt {
namespace {

class FindDialogPeer : public ComponentPeer {
 public:
  explicit FindDialogPeer(FindDialog& d) : dialog_(new QDialog(QApplication::activeWindow())) {
    auto* replace = dynamic_cast<ReplaceDialog*>(&d);
    const FindDialogTexts& t = d.Texts;
    dialog_->setWindowTitle(ToQ(replace ? t.ReplaceCaption : t.FindCaption));
    auto* grid = new QGridLayout(dialog_);
    find_ = new QLineEdit;
    auto* findLabel = new QLabel(ToQ(t.FindWhat));
    findLabel->setBuddy(find_);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(find_, 0, 1);
    if (replace) {
      replace_ = new QLineEdit;
      auto* replaceLabel = new QLabel(ToQ(t.ReplaceWith));
      replaceLabel->setBuddy(replace_);
      grid->addWidget(replaceLabel, 1, 0);
      grid->addWidget(replace_, 1, 1);
    }
    match_case_ = new QCheckBox(ToQ(t.MatchCase));
    whole_ = new QCheckBox(ToQ(t.WholeWord));
    down_ = new QCheckBox(ToQ(t.Down));
    grid->addWidget(match_case_, 2, 0);
    grid->addWidget(whole_, 2, 1);
    grid->addWidget(down_, 3, 0);
    auto* next = new QPushButton(ToQ(t.FindNext));
    grid->addWidget(next, 0, 2);
    // The dialog writes its fields into the component, then presses.
    auto store = [this, &d, replace] {
      d.FindText = FromQ(find_->text());
      if (replace) replace->ReplaceText = FromQ(replace_->text());
      unsigned o = d.Options & ~(frMatchCase | frWholeWord | frDown);
      if (match_case_->isChecked()) o |= frMatchCase;
      if (whole_->isChecked()) o |= frWholeWord;
      if (down_->isChecked()) o |= frDown;
      d.Options = o;
    };
    QObject::connect(next, &QPushButton::clicked, [store, &d] {
      store();
      d.PressFind();
    });
    if (replace) {
      auto* one = new QPushButton(ToQ(t.Replace));
      auto* all = new QPushButton(ToQ(t.ReplaceAll));
      grid->addWidget(one, 1, 2);
      grid->addWidget(all, 2, 2);
      QObject::connect(one, &QPushButton::clicked, [store, replace] {
        store();
        replace->PressReplace(false);
      });
      QObject::connect(all, &QPushButton::clicked, [store, replace] {
        store();
        replace->PressReplace(true);
      });
    }
    QObject::connect(dialog_, &QDialog::rejected, [&d] { d.CloseDialog(); });
  }
  ~FindDialogPeer() override { delete dialog_.data(); }
  void Sync(Component& c) override {
    auto& d = static_cast<FindDialog&>(c);
    QSignalBlocker block(dialog_);
    find_->setText(ToQ(d.FindText));
    if (auto* r = dynamic_cast<ReplaceDialog*>(&d); r && replace_) replace_->setText(ToQ(r->ReplaceText));
    match_case_->setChecked(d.Options & frMatchCase);
    whole_->setChecked(d.Options & frWholeWord);
    down_->setChecked(d.Options & frDown);
    dialog_->setVisible(d.Showing());
  }
 private:
  QPointer<QDialog> dialog_;
  QLineEdit* find_ = nullptr;
  QLineEdit* replace_ = nullptr;
  QCheckBox *match_case_, *whole_, *down_;
};

}  // namespace

void ShowFindDialog(FindDialog& dialog, bool show) {
  if (!dialog.Peer()) {
    if (!show) return;
    dialog.SetPeer(std::make_unique<FindDialogPeer>(dialog));
  }
  dialog.Peer()->Sync(dialog);
}

}  // namespace platform::qt
