// The tool buttons' pictures on the Qt widgetset (offscreen): every button
// of every command tab shows a picture of its own (not blank, no two alike)
// and no text; the bars above keep their hints; the command tabs show
// pictures, and buttons whose picture follows their state change it. When a
// check fails, a screenshot of the window with each command tab in front is
// kept for a look (the path is printed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFileSystemModel>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QMainWindow>
#include <QPixmap>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

#include <chrono>
#include <fstream>
#include <map>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/application.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/paths.h"
#include "platform/shell_controls.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "shell/window/button_pictures.h"
#include "shell/window/program_start.h"
#include "shell/window/shell_tab.h"
#include "platform/bitmap.h"
#include "platform/list_controls.h"
#include "app/qt_program_window_test.h"
#include "support/failure_pictures.h"

namespace qz {
namespace {

class ButtonPicturesQt : public testing_support::QtProgramWindowTest {};

// Pixels of a picture that differ from its corner (the button face).
int InkPixels(const QImage& img) {
  const QRgb face = img.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != face;
  return n;
}

TEST_F(ButtonPicturesQt, EveryCommandTabButtonShowsAPictureOfItsOwn) {
  QWidget* window = ws_->WindowOf(form());
  ASSERT_NE(window, nullptr);
  window->resize(1600, 900);
  Pump();
  platform::PageControl* tabs = form().Controls->CommandPanel;
  std::map<QByteArray, std::string> seen;
  int checked = 0;
  testing::FailurePictures shots("button-pictures");
  for (int i = 0; i < tabs->PageCount(); ++i) {
    platform::TabSheet* sheet = tabs->Pages(i);
    SCOPED_TRACE(sheet->Name());
    tabs->SetActivePage(sheet);
    Pump();
    auto* bar = dynamic_cast<platform::ToolBar*>(form().FindComponent(sheet->Name() + "ToolBar"));
    ASSERT_NE(bar, nullptr);
    for (int k = 0; k < bar->ControlCount(); ++k) {
      auto* b = dynamic_cast<platform::ToolButton*>(bar->Controls(k));
      if (!b || b->Style() == platform::ToolButtonStyle::tbsSeparator) continue;
      SCOPED_TRACE(b->Name());
      auto* w = dynamic_cast<QToolButton*>(WidgetOf(*b));
      ASSERT_NE(w, nullptr);
      // A work-offset button's hint holds the offset's values, empty until
      // it is set, and its caption names it where the picture does not
      // show; the CUT tab's offset buttons show the MILL tab's pictures.
      const std::string& n = b->Name();
      const bool offset = n.size() >= 4 && n[0] == 'G' && n[1] == '5' && n.find("Button") != std::string::npos;
      // A button that shows a value (the dimension scale) keeps its text.
      if (!b->Caption().empty() && !offset) {
        EXPECT_EQ(w->text(), platform::qt::CaptionToQ(b->Caption()));
        continue;
      }
      ASSERT_FALSE(w->icon().isNull()) << "no picture";
      EXPECT_EQ(w->toolButtonStyle(), Qt::ToolButtonIconOnly) << "the button shows text";
      if (!offset) {
        EXPECT_FALSE(b->Hint().empty()) << "the hint stays";
      }
      const QImage img = w->icon().pixmap(w->iconSize()).toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_GE(InkPixels(img), 12) << "a blank picture";
      const QByteArray key = QCryptographicHash::hash(
          QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()), QCryptographicHash::Md5);
      const std::string owner = offset ? n.substr(0, 3) : n;
      auto [it, fresh] = seen.emplace(key, owner);
      EXPECT_TRUE(fresh || it->second == owner) << "the same picture as " << it->second;
      ++checked;
    }
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shots.Add(sheet->Name(), shot);
  }
  EXPECT_GE(checked, 100);
}

TEST_F(ButtonPicturesQt, BarButtonsWithAPictureShowNoText) {
  for (const char* name : {"FileNewButton", "FileSaveButton", "UndoButton", "BoxZoomButton", "CrossPointButton",
                           "EditFileNew", "EditFind", "EditPrint"}) {
    SCOPED_TRACE(name);
    auto* b = dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), name));
    ASSERT_NE(b, nullptr);
    ShowTabsOf(*b);
    auto* w = dynamic_cast<QToolButton*>(WidgetOf(*b));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->icon().isNull());
    EXPECT_TRUE(b->Caption().empty());
    EXPECT_EQ(w->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }
}

QByteArray PictureKey(const QIcon& icon, QSize size) {
  const QImage img = icon.pixmap(size).toImage().convertToFormat(QImage::Format_RGB32);
  return QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()),
                                  QCryptographicHash::Md5);
}

// Each command tab shows a picture of its own beside its caption.
TEST_F(ButtonPicturesQt, CommandTabsShowTheirPictures) {
  QWidget* window = ws_->WindowOf(form());
  window->resize(1600, 900);
  Pump();
  QTabBar* bar = WidgetOf(*form().Controls->CommandPanel)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_GE(bar->count(), 12);
  std::set<QByteArray> seen;
  for (int i = 0; i < bar->count(); ++i) {
    SCOPED_TRACE(bar->tabText(i).toStdString());
    ASSERT_FALSE(bar->tabIcon(i).isNull()) << "no picture";
    EXPECT_FALSE(bar->tabText(i).isEmpty()) << "the caption stays";
    const QImage img = bar->tabIcon(i).pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(InkPixels(img), 12) << "a blank picture";
    EXPECT_TRUE(seen.insert(PictureKey(bar->tabIcon(i), QSize(16, 16))).second) << "the same picture as another tab";
  }
}

// Buttons whose picture follows their state or option show a different
// picture for each.
TEST_F(ButtonPicturesQt, StatePicturesFollowTheButtons) {
  ws_->WindowOf(form());
  Pump();
  auto button = [this](const char* name) {
    auto* b = dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  };
  auto shown = [](platform::ToolButton* b) {
    ShowTabsOf(*b);
    auto* w = dynamic_cast<QToolButton*>(WidgetOf(*b));
    return w && !w->icon().isNull() ? PictureKey(w->icon(), w->iconSize()) : QByteArray();
  };

  // The option menus (arrow heads, decimals, progressive kinds, geometric
  // tolerances): one picture per menu item.
  for (const char* name : {"ArrowButton", "DimRoundButton", "DimRuisinButton", "KikaKousaButton"}) {
    SCOPED_TRACE(name);
    platform::ToolButton* b = button(name);
    ASSERT_NE(b->DropdownMenu(), nullptr);
    std::set<QByteArray> pictures;
    platform::MenuItem* items = b->DropdownMenu()->Items();
    for (int i = 0; i < items->Count(); ++i) {
      items->Items(i)->Click();
      EXPECT_EQ(b->ImageIndex(), items->Items(i)->ImageIndex());
      const QByteArray key = shown(b);
      ASSERT_FALSE(key.isEmpty());
      pictures.insert(key);
    }
    EXPECT_EQ(static_cast<int>(pictures.size()), items->Count());
  }

  // Cutter compensation: one picture for each turn direction.
  const std::tuple<const char*, int, int> compensation[] = {
      {"cutG41Button", 10, 20}, {"cutG42Button", 11, 21}, {"millG41Button", 13, 26}, {"millG42Button", 14, 27}};
  for (const auto& [name, first, second] : compensation) {
    SCOPED_TRACE(name);
    platform::ToolButton* b = button(name);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Caption().empty()) << "the picture in place of the text";
    b->SetImageIndex(first);
    const QByteArray one = shown(b);
    b->SetImageIndex(second);
    EXPECT_FALSE(one.isEmpty());
    EXPECT_NE(shown(b), one);
  }

  // Snapping on and off.
  platform::ToolButton* autoPoint = button("AutoPointButton");
  const QByteArray before = shown(autoPoint);
  autoPoint->Click();
  EXPECT_NE(shown(autoPoint), before);
  autoPoint->Click();
  EXPECT_EQ(shown(autoPoint), before);

  // The work offsets: G54 set, the others not; both bars alike.
  platform::ToolButton* g54 = button("G54Button");
  platform::ToolButton* g55 = button("G55Button");
  EXPECT_EQ(g54->ImageIndex(), 1);
  EXPECT_EQ(g55->ImageIndex(), 0);
  EXPECT_FALSE(shown(g54).isEmpty());
  EXPECT_NE(shown(g54), shown(g55));
  EXPECT_EQ(shown(g54), shown(button("G54cButton")));
  g55->SetImageIndex(1);
  EXPECT_NE(shown(g55), shown(g54)) << "each offset its own picture";
  const QByteArray set55 = shown(g55);
  g55->SetImageIndex(2);
  EXPECT_NE(shown(g55), set55) << "the offset in force";
}

// What every tool button of the window shows: its text, whether it counts as
// showing a picture, the pictures of its list's slots and the picture its
// Qt button shows.
struct ButtonLook {
  std::string caption;
  bool picture = false;
  std::vector<std::string> pictures;
  QByteArray shown;
  bool operator==(const ButtonLook&) const = default;
  friend void PrintTo(const ButtonLook& l, std::ostream* os) {
    *os << "caption \"" << l.caption << "\", " << (l.picture ? "" : "no ") << "picture, " << l.pictures.size()
        << " slots, shown " << l.shown.toHex().toStdString();
  }
};

void CollectButtons(platform::Component& c, std::set<platform::ToolButton*>& out) {
  if (auto* b = dynamic_cast<platform::ToolButton*>(&c)) out.insert(b);
  for (int i = 0; i < c.ComponentCount(); ++i) CollectButtons(*c.Components(i), out);
  if (auto* control = dynamic_cast<platform::Control*>(&c))
    for (int i = 0; i < control->ControlCount(); ++i) CollectButtons(*control->Controls(i), out);
}

// (Call with every sheet shown once, or the buttons behind the tabs show
// nothing.)
std::map<std::string, ButtonLook> LooksOf(TMainForm& form) {
  std::set<platform::ToolButton*> buttons;
  CollectButtons(form, buttons);
  std::map<std::string, ButtonLook> looks;
  for (platform::ToolButton* b : buttons) {
    if (b->Name().empty()) continue;
    ButtonLook& look = looks[b->Name()];
    look.caption = b->Caption();
    look.picture = ShowsPicture(*b);
    if (platform::ImageList* list = b->Images())
      for (int i = 0; i < list->Count(); ++i) {
        const platform::Bitmap* p = list->Get(i);
        look.pictures.push_back(p ? std::string(reinterpret_cast<const char*>(p->Bits()),
                                             static_cast<std::size_t>(p->Width() * p->Height()) * 4)
                               : std::string());
      }
    if (auto* w = dynamic_cast<QToolButton*>(platform::qt::AdapterOf(*b) ? platform::qt::AdapterOf(*b)->Widget()
                                                                          : nullptr);
        w && !w->icon().isNull())
      look.shown = PictureKey(w->icon(), w->iconSize());
  }
  return looks;
}

// The items and the choice of the MILL and CUT tabs' post and material lists.
std::vector<std::string> PostListsOf(TMainForm& form) {
  std::vector<std::string> out;
  for (const char* name : {"millPostCombo", "millMaterialCombo", "cutPostCombo", "cutMaterialCombo"}) {
    auto* combo = dynamic_cast<platform::ComboBox*>(form.FindComponent(name));
    if (!combo && form.Controls) combo = dynamic_cast<platform::ComboBox*>(form.Controls->FindComponent(name));
    out.push_back(std::string(name) + (combo ? "" : " missing"));
    if (!combo) continue;
    for (int i = 0; i < combo->Items().Count(); ++i) out.push_back(combo->Items()[i]);
    out.push_back("chosen " + std::to_string(combo->ItemIndex()));
  }
  return out;
}

// The program draws first the pictures of the buttons its first picture
// shows; the rest follow once the window is on the screen, and so do the
// post lists of the MILL and CUT tabs. Meanwhile the waiting buttons show no
// text in place of their picture, and in the end every button and list is
// as when all is done at once.
TEST_F(ButtonPicturesQt, PicturesDrawnAfterTheFirstShowMatchThoseDrawnAtOnce) {
  ws_->WindowOf(form());
  ShowEverySheet(form());
  const std::map<std::string, ButtonLook> atOnce = LooksOf(form());
  ASSERT_GE(atOnce.size(), 200u);
  const std::vector<std::string> postsAtOnce = PostListsOf(form());
  ASSERT_GE(postsAtOnce.size(), 12u) << "the shipped posts and their materials";

  order_ = StartOrder::kFirstPictureFirst;
  Restart();
  ws_->WindowOf(form());
  ShowEverySheet(form());
  const std::map<std::string, ButtonLook> first = LooksOf(form());
  ASSERT_EQ(first.size(), atOnce.size());
  // The front command tab's buttons are drawn; those behind wait.
  platform::TabSheet* front = form().Controls->CommandPanel->ActivePage();
  ASSERT_NE(front, nullptr);
  auto* frontBar = dynamic_cast<platform::ToolBar*>(form().FindComponent(front->Name() + "ToolBar"));
  ASSERT_NE(frontBar, nullptr);
  std::set<std::string> frontButtons;
  for (int k = 0; k < frontBar->ControlCount(); ++k)
    if (auto* b = dynamic_cast<platform::ToolButton*>(frontBar->Controls(k)); b && ShowsPicture(*b))
      frontButtons.insert(b->Name());
  EXPECT_GE(frontButtons.size(), 10u);
  int waiting = 0;
  for (const auto& [name, look] : atOnce) {
    SCOPED_TRACE(name);
    const ButtonLook& now = first.at(name);
    EXPECT_EQ(now.caption, look.caption);
    EXPECT_EQ(now.picture, look.picture);
    EXPECT_EQ(now.pictures.size(), look.pictures.size());
    if (frontButtons.count(name)) {
      EXPECT_EQ(now, look) << "a button of the front tab";
    }
    waiting += !(now == look);
  }
  EXPECT_GE(waiting, 50) << "the buttons behind the front tab wait";

  FinishProgramStart(*program_);
  Pump();
  EXPECT_EQ(PostListsOf(form()), postsAtOnce);
  const std::map<std::string, ButtonLook> last = LooksOf(form());
  for (const auto& [name, look] : atOnce) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(last.at(name) == look) << "differs from the picture drawn at once";
  }
  // A second call changes nothing.
  FinishProgramStart(*program_);
  Pump();
  EXPECT_TRUE(LooksOf(form()) == last);
}

// The libraries mapped into this process whose path holds `part`.
std::set<std::string> MappedLibraries(const std::string& part) {
  std::set<std::string> out;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (const auto at = line.find('/'); at != std::string::npos && line.find(part, at) != std::string::npos)
      out.insert(line.substr(at));
  return out;
}

// A started window, painted, with its program icon and the folder views
// filled, has read Qt's own pictures (menu and tool bar chevrons, folder
// and file pictures, group-box frames) and the program's icon without
// loading Qt's picture-format or icon-engine plugins, which a plain start
// never needs (each brings its libraries: TIFF, WebP, MNG, ...).
class StartFootprint : public ButtonPicturesQt {
 protected:
  void BeforeStart() override {
    loadedBefore_ = !MappedLibraries("/imageformats/").empty() || !MappedLibraries("/iconengines/").empty();
    ButtonPicturesQt::BeforeStart();
  }
  bool loadedBefore_ = false;
};

TEST_F(StartFootprint, AStartedWindowLoadsNoPictureFormatOrIconPlugin) {
  if (loadedBefore_) GTEST_SKIP() << "an earlier test of this process read a picture file";
  order_ = StartOrder::kFirstPictureFirst;
  Restart();
  QWidget* window = ws_->WindowOf(form());
  window->resize(1600, 900);
  Pump();
  FinishProgramStart(*program_);
  ASSERT_TRUE(platform::qt::SetProgramIcon(std::string(QZ_PROGRAM_DIR) + "/"));
  ASSERT_FALSE(QApplication::windowIcon().pixmap(32).isNull());
  // The folder views read their folders in the background once their tab
  // is in front.
  ASSERT_NE(ShellTreeOf(form()), nullptr);
  ShowTabsOf(*ShellTreeOf(form()));
  ASSERT_NE(WidgetOf(*ShellTreeOf(form())), nullptr);
  for (int i = 0; i < 20; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(window->grab().isNull());
  platform::PageControl* tabs = form().Controls->CommandPanel;
  for (int i = 0; i < tabs->PageCount(); ++i) {
    tabs->SetActivePage(tabs->Pages(i));
    Pump();
    EXPECT_FALSE(window->grab().isNull());
  }
  EXPECT_EQ(MappedLibraries("/imageformats/"), std::set<std::string>{});
  EXPECT_EQ(MappedLibraries("/iconengines/"), std::set<std::string>{});
  QApplication::setWindowIcon(QIcon());
}

// The native folder a folder view should show, as Qt names it.
QString NativeFolder(const std::string& folder) {
  QString q = QString::fromUtf8(platform::ToNativePath(folder));
  while (q.size() > 1 && q.endsWith('/')) q.chop(1);
  return q;
}

// The folder tree and list of the shell tab get their widgets when their
// tab is first in front, and read their folders (and ask the icon theme for
// their pictures) only once they are on the screen; then the tree selects
// the tab's folder and the list shows its entries.
TEST_F(StartFootprint, TheFolderViewsReadTheirFoldersOnceShown) {
  QWidget* window = ws_->WindowOf(form());
  window->resize(1600, 900);
  Pump();
  platform::ShellTree* tree = ShellTreeOf(form());
  platform::ShellList* list = ShellListOf(form());
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(list, nullptr);
  // Behind another tab the views have no widgets (nor models) yet.
  EXPECT_EQ(WidgetOf(*tree), nullptr);
  EXPECT_EQ(WidgetOf(*list), nullptr);

  platform::Control* sheet = list->Parent();
  while (sheet && !dynamic_cast<platform::TabSheet*>(sheet)) sheet = sheet->Parent();
  ASSERT_NE(sheet, nullptr);
  auto* tabs = dynamic_cast<platform::PageControl*>(sheet->Parent());
  ASSERT_NE(tabs, nullptr);
  // The tab brought to the front while the window is off the screen.
  window->hide();
  tabs->SetActivePage(static_cast<platform::TabSheet*>(sheet));
  Pump();
  auto* treeView = dynamic_cast<QTreeView*>(WidgetOf(*tree));
  ASSERT_NE(treeView, nullptr);
  auto* treeModel = dynamic_cast<QFileSystemModel*>(treeView->model());
  auto* listModel = WidgetOf(*list)->findChild<QFileSystemModel*>();
  ASSERT_NE(treeModel, nullptr);
  ASSERT_NE(listModel, nullptr);
  // The models' own "." until a folder is set.
  EXPECT_EQ(treeModel->rootPath(), QStringLiteral("."));
  EXPECT_EQ(listModel->rootPath(), QStringLiteral("."));

  window->show();
  for (int i = 0; i < 30 && !(treeView->currentIndex().isValid() && listModel->rowCount(listModel->index(listModel->rootPath())) > 0); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(treeView->isVisible());
  EXPECT_EQ(treeModel->filePath(treeView->currentIndex()), NativeFolder(tree->Folder()));
  EXPECT_EQ(listModel->rootPath(), NativeFolder(list->Folder()));
  auto* listView = WidgetOf(*list)->findChild<QListView*>();
  ASSERT_NE(listView, nullptr);
  EXPECT_EQ(listModel->filePath(listView->rootIndex()), NativeFolder(list->Folder()));
  EXPECT_GT(listModel->rowCount(listView->rootIndex()), 0) << "the folder's entries";
}

}  // namespace
}  // namespace qz
