// A demo form with every control kind: it runs headless (clicks, typing,
// choices, close query, modal result from the responder) and, with the Qt
// widgetset, renders to a PNG (in a scratch folder) in which its controls
// are visible.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <set>

#include "platform/actions.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/qt/qt_test_fixture.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "support/scratch_folder.h"
#include "platform/status_bar.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "platform/timer.h"
#include "platform/tool_bar.h"

namespace platform {
namespace {

struct DemoForm : Form {
  MainMenu* Menu1;
  MenuItem* FileItem;
  MenuItem* ExitItem;
  PopupMenu* GridMenu;
  ActionList* Actions;
  Action* AcCount;
  Timer* Tick;
  ImageList Images{16, 16};
  ToolBar* Tools;
  ToolButton* LineButton;
  ToolButton* CircleButton;
  StatusBar* Status;
  Panel* Left;
  Splitter* Split;
  PageControl* Pages;
  TabSheet* InputTab;
  TabSheet* ViewTab;
  Label* NameLabel;
  Edit* NameEdit;
  Edit* DateEdit;
  SpinEdit* CountSpin;
  ComboBox* PaperCombo;
  ListBox* LayerList;
  CheckBox* GridCheck;
  RadioButton* MmRadio;
  RadioButton* InchRadio;
  RadioGroup* SizeRadio;
  GroupBox* Frame;
  Bevel* Line;
  SpeedButton* Speed;
  Memo* Note;
  Button* OkButton;
  Button* CancelButton;
  StringGrid* Grid;
  Image* Picture;
  PaintBox* Surface;
  TextEditor* Editor;
  int counted = 0, ticks = 0, paints = 0;

  template <class T>
  T* Make(Control* parent, const char* name) {
    auto* c = new T(this);
    c->SetName(name);
    c->SetParent(parent);
    return c;
  }

  DemoForm() {
    SetName("DemoForm");
    SetCaption("Demo");
    SetClientSize(640, 480);
    Menu1 = new MainMenu(this);
    FileItem = new MenuItem(this);
    FileItem->SetCaption("&File");
    ExitItem = new MenuItem(this);
    ExitItem->SetCaption("E&xit");
    Menu1->Items()->Add(FileItem);
    FileItem->Add(ExitItem);
    ExitItem->OnClick = [this](Component*) { Close(); };
    SetMenu(Menu1);
    GridMenu = new PopupMenu(this);
    Actions = new ActionList(this);
    AcCount = new Action(Actions);
    AcCount->SetShortCut(TextToShortCut("Ctrl+Alt+A"));
    AcCount->OnExecute = [this](Component*) { ++counted; };
    Tick = new Timer(this);
    Tick->SetInterval(10);
    Tick->OnTimer = [this](Component*) { ++ticks; };
    Bitmap swatch(16, 16);
    swatch.Fill(clRed);
    Images.Add(swatch);

    Tools = Make<ToolBar>(this, "Tools");
    Tools->SetImages(&Images);
    LineButton = Make<ToolButton>(Tools, "LineButton");
    LineButton->SetGroupIndex(1);
    LineButton->SetImageIndex(0);
    LineButton->SetAction(AcCount);
    CircleButton = Make<ToolButton>(Tools, "CircleButton");
    CircleButton->SetGroupIndex(1);
    CircleButton->SetCaption("C");
    Status = Make<StatusBar>(this, "Status");
    for (int i = 0; i < 3; ++i) Status->Panels().Add()->SetWidth(120);
    Status->Panels()[0]->SetText("Ready");
    Left = Make<Panel>(this, "Left");
    Left->SetWidth(180);
    Left->SetAlign(Align::alLeft);
    Split = Make<Splitter>(this, "Split");
    Pages = Make<PageControl>(this, "Pages");
    Pages->SetAlign(Align::alClient);
    InputTab = new TabSheet(this);
    InputTab->SetCaption("Input");
    InputTab->SetPageControl(Pages);
    ViewTab = new TabSheet(this);
    ViewTab->SetCaption("View");
    ViewTab->SetPageControl(Pages);

    NameLabel = Make<Label>(InputTab, "NameLabel");
    NameLabel->SetCaption(Jp("名前"));
    NameLabel->SetBounds(8, 8, 0, 0);
    NameEdit = Make<Edit>(InputTab, "NameEdit");
    NameEdit->SetBounds(60, 4, 150, 22);
    DateEdit = Make<Edit>(InputTab, "DateEdit");
    DateEdit->SetEditMask("!99/99/00;1;_");
    DateEdit->SetBounds(220, 4, 90, 22);
    CountSpin = Make<SpinEdit>(InputTab, "CountSpin");
    CountSpin->SetMinValue(10);
    CountSpin->SetMaxValue(10000);
    CountSpin->SetBounds(320, 4, 80, 22);
    PaperCombo = Make<ComboBox>(InputTab, "PaperCombo");
    PaperCombo->Items().Assign({"A4", "A3", "A2"});
    PaperCombo->SetStyle(ComboStyle::csDropDownList);
    PaperCombo->SetBounds(8, 34, 100, 22);
    GridCheck = Make<CheckBox>(InputTab, "GridCheck");
    GridCheck->SetCaption("Grid");
    GridCheck->SetBounds(120, 34, 80, 20);
    MmRadio = Make<RadioButton>(InputTab, "MmRadio");
    MmRadio->SetCaption("mm");
    MmRadio->SetBounds(210, 34, 50, 20);
    InchRadio = Make<RadioButton>(InputTab, "InchRadio");
    InchRadio->SetCaption("inch");
    InchRadio->SetBounds(270, 34, 60, 20);
    SizeRadio = Make<RadioGroup>(InputTab, "SizeRadio");
    SizeRadio->SetCaption("Size");
    SizeRadio->Items().Assign({"S", "M", "L"});
    SizeRadio->SetColumns(3);
    SizeRadio->SetBounds(8, 62, 200, 50);
    Frame = Make<GroupBox>(InputTab, "Frame");
    Frame->SetCaption("Frame");
    Frame->SetBounds(216, 62, 200, 50);
    Line = Make<Bevel>(Frame, "Line");
    Line->SetShape(BevelShape::bsTopLine);
    Line->SetBounds(8, 24, 180, 4);
    Speed = Make<SpeedButton>(InputTab, "Speed");
    Speed->SetCaption("S");
    Speed->SetGroupIndex(7);
    Speed->SetAllowAllUp(true);
    Speed->SetBounds(420, 62, 30, 25);
    Note = Make<Memo>(InputTab, "Note");
    Note->SetBounds(8, 118, 200, 60);
    LayerList = Make<ListBox>(InputTab, "LayerList");
    LayerList->Items().Assign({"Layer0", "Layer1"});
    LayerList->SetBounds(216, 118, 120, 60);
    Grid = Make<StringGrid>(InputTab, "Grid");
    Grid->SetColCount(2);
    Grid->SetRowCount(3);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetGridImages(&Images);
    Grid->SetCells(0, 0, "<IMG src=\"idx:0\">  0");
    Grid->SetCells(1, 0, "Page0");
    Grid->SetPopupMenu(GridMenu);
    Grid->SetBounds(8, 184, 200, 80);
    Picture = Make<Image>(InputTab, "Picture");
    Picture->SetAutoSize(true);
    Picture->SetPicture(std::make_shared<Bitmap>(swatch), 16, 16);
    Picture->SetLeft(216);
    Picture->SetTop(184);
    OkButton = Make<Button>(InputTab, "OkButton");
    OkButton->SetCaption("OK");
    OkButton->SetModalResult(mrOk);
    OkButton->SetDefault(true);
    OkButton->SetBounds(280, 240, 75, 25);
    CancelButton = Make<Button>(InputTab, "CancelButton");
    CancelButton->SetCaption("Cancel");
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetCancel(true);
    CancelButton->SetBounds(360, 240, 75, 25);

    Surface = Make<PaintBox>(ViewTab, "Surface");
    Surface->SetBounds(0, 0, 200, 150);
    Surface->OnPaint = [this](Component*) {
      ++paints;
      if (Canvas* c = Surface->GetCanvas()) {
        c->Brush.Color = clWhite;
        c->FillRect({0, 0, 200, 150});
        c->Pen.Color = clBlue;
        c->MoveTo(10, 10);
        c->LineTo(150, 100);
      }
    };
    Editor = Make<TextEditor>(ViewTab, "Editor");
    Editor->SetBounds(0, 160, 300, 100);
    Editor->SetAllText("G00 X0 Y0\nM30");

    OkButton->OnClick = [this](Component*) { Status->Panels()[0]->SetText(NameEdit->Text()); };
    // The form refuses to close while the memo is modified-looking (not empty).
    OnCloseQuery = [this](Component*, bool& can) { can = Note->Lines().Count() == 0; };
  }
};

class DemoHeadless : public ::testing::Test {
 protected:
  void SetUp() override { Application::Reset(); }
};

TEST_F(DemoHeadless, ClicksTypingChoicesAndShortcutsReachTheComponents) {
  DemoForm f;
  f.ShowForm();
  f.NameEdit->SetFocus();
  f.NameEdit->Type("Plate");
  f.DateEdit->Type("12a3456");
  EXPECT_EQ(f.DateEdit->Text(), "12/34/56");
  f.PaperCombo->Select(1);
  EXPECT_EQ(f.PaperCombo->Text(), "A3");
  f.SizeRadio->ClickItem(2);
  f.GridCheck->Click();
  f.InchRadio->Click();
  f.MmRadio->Click();
  EXPECT_FALSE(f.InchRadio->Checked());
  f.LayerList->ClickItem(1);
  f.CountSpin->KeyDown(VK_UP, 0);
  EXPECT_EQ(f.CountSpin->Value(), 11);  // "0" reads as the minimum 10
  f.LineButton->Click();
  EXPECT_TRUE(f.LineButton->Down());
  f.CircleButton->Click();
  EXPECT_FALSE(f.LineButton->Down());
  EXPECT_EQ(f.counted, 1);
  f.NameEdit->KeyDown('A', ssCtrl | ssAlt);
  EXPECT_EQ(f.counted, 2);
  f.Grid->MouseDown(MouseButton::mbRight, ssRight, 5, 5);
  EXPECT_EQ(f.GridMenu->PopupCount(), 1);
  f.NameEdit->KeyDown(VK_RETURN, 0);  // the default button
  EXPECT_EQ(f.Status->Panels()[0]->Text(), "Plate");
  Application::AdvanceTime(35);
  EXPECT_EQ(f.ticks, 3);
  f.Pages->ClickTab(1);
  EXPECT_EQ(f.Pages->ActivePage(), f.ViewTab);
}

TEST_F(DemoHeadless, CloseQueryAndModalResultFromTheResponder) {
  DemoForm f;
  f.Note->Lines().Add("unsaved");
  auto& r = HeadlessResponder();
  r.QueueModal([](Form& form) {
    static_cast<DemoForm&>(form).CancelButton->Click();  // refused: the memo has text
    return mrNone;
  });
  r.QueueModal([](Form& form) {
    auto& d = static_cast<DemoForm&>(form);
    d.Note->Lines().Clear();
    d.NameEdit->Type("ok");
    d.OkButton->Click();
    return mrNone;
  });
  EXPECT_EQ(f.ShowModal(), mrOk);
  EXPECT_EQ(f.Status->Panels()[0]->Text(), "ok");
  EXPECT_TRUE(r.modal_answers.empty());
}

// --- with the Qt widgetset -------------------------------------------------

class DemoQt : public qt::WidgetsetFixture {
 protected:
  static void Pump() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      Application::ProcessMessages();
    }
  }
};

// Colours seen in a rectangle of an image.
std::set<QRgb> ColorsIn(const QImage& img, QRect r) {
  std::set<QRgb> out;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) out.insert(img.pixel(x, y));
  return out;
}

TEST_F(DemoQt, RendersToAPngInWhichItsControlsAreVisible) {
  DemoForm f;
  f.ShowForm();
  Pump();
  QWidget* w = ws->WindowOf(f);
  ASSERT_TRUE(w->isVisible());
  const QPixmap grabbed = w->grab();
  ASSERT_FALSE(grabbed.isNull());
  qz::testing::ScratchFolder folder("demo-form");
  const QString out = QString::fromStdString((folder / "demo_form.png").string());
  ASSERT_TRUE(grabbed.save(out));
  const QImage shot(out);
  ASSERT_FALSE(shot.isNull()) << "the PNG does not read back";
  EXPECT_GT(ColorsIn(shot, shot.rect()).size(), 8u) << "blank render";
  // Controls show where the components put them: the OK button differs from
  // the sheet around it, and the status bar carries its text.
  auto* ok = qt::AdapterOf(*f.OkButton)->Widget();
  QRect ok_rect(ok->mapTo(w, QPoint(0, 0)), ok->size());
  EXPECT_GT(ColorsIn(shot, ok_rect).size(), 2u);
  auto* status = qt::AdapterOf(*f.Status)->Widget();
  QRect status_rect(status->mapTo(w, QPoint(0, 0)), status->size());
  EXPECT_GT(ColorsIn(shot, status_rect).size(), 2u);
  EXPECT_EQ(status->height(), f.Status->Height());
  EXPECT_EQ(status->width(), f.ClientWidth());
}

TEST_F(DemoQt, QtInputGoesThroughTheComponentsOwnCalls) {
  DemoForm f;
  f.ShowForm();
  Pump();
  int clicks = 0;
  f.GridCheck->OnClick = [&](Component*) { ++clicks; };
  auto* box = qobject_cast<QCheckBox*>(qt::AdapterOf(*f.GridCheck)->Widget());
  ASSERT_NE(box, nullptr);
  box->click();
  EXPECT_TRUE(f.GridCheck->Checked());
  EXPECT_EQ(clicks, 1);
  // A change made by the program is mirrored without firing the widget's signals back.
  f.GridCheck->SetChecked(false);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(clicks, 2);
  auto* edit = qobject_cast<QLineEdit*>(qt::AdapterOf(*f.NameEdit)->Widget());
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  for (char ch : std::string("ab")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (ch - 'a'), Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(edit, &press);
  }
  EXPECT_EQ(f.NameEdit->Text(), "ab");
  QKeyEvent shortcut(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  QApplication::sendEvent(edit, &shortcut);
  EXPECT_EQ(f.counted, 1);
  EXPECT_EQ(f.NameEdit->Text(), "ab");
}

TEST_F(DemoQt, ModalFormEndsWhenItsOkButtonIsClicked) {
  DemoForm f;
  QTimer::singleShot(50, [&f] {
    auto* ok = qobject_cast<QPushButton*>(qt::AdapterOf(*f.OkButton)->Widget());
    if (ok) ok->click();
  });
  EXPECT_EQ(f.ShowModal(), mrOk);
  EXPECT_FALSE(f.Visible());
}

TEST_F(DemoQt, XorDrawnTwiceOnTheSurfaceRestoresItsPixels) {
  DemoForm f;
  f.ShowForm();
  f.Pages->ClickTab(1);
  Pump();
  ASSERT_GT(f.paints, 0);
  Canvas* c = f.Surface->GetCanvas();
  ASSERT_NE(c, nullptr);
  QWidget* sw = qt::AdapterOf(*f.Surface)->Widget();
  QImage before = sw->grab().toImage();
  c->Pen.Mode = TPenMode::pmXor;
  c->Pen.Color = clWhite;
  c->MoveTo(5, 70);
  c->LineTo(190, 70);
  f.Surface->Flush();
  QImage during = sw->grab().toImage();
  c->MoveTo(5, 70);
  c->LineTo(190, 70);
  f.Surface->Flush();
  QImage after = sw->grab().toImage();
  EXPECT_NE(before, during);
  EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace platform
