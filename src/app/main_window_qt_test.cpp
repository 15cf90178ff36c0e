// The main window on the Qt widgetset (offscreen): one drawing window with a
// line, rendered (the picture kept for a look when a check fails).
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "render/page_repaint.h"
#include "document/geometry.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "shell/window/window_test_actions.h"
#include "support/failure_pictures.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

std::set<QRgb> ColoursIn(const QImage& img, QRect r) {
  std::set<QRgb> out;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) out.insert(img.pixel(x, y));
  return out;
}

class MainWindowQt : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Application::Reset();
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    ws_ = std::make_unique<platform::qt::Widgetset>(argc, argv);
    // A screen that holds the whole window (the offscreen one is 800 x 600).
    platform::Screen::SetSize(1600, 1000);
    folder_ = std::make_unique<testing::ScratchFolder>("mainwin");
    fs::create_directories(*folder_ / "Lang");
    // The shipped language file, so the window shows its real texts.
    fs::copy_file(fs::path(QZ_PROGRAM_DIR) / "Lang" / "Japanese.txt", *folder_ / "Lang" / "Japanese.txt",
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    ConfigDlg = nullptr;
    config_.reset();
    ws_.reset();
    folder_.reset();
  }
  // The main window of the scratch program folder with its settings,
  // shown (at a client size when one is given).
  std::unique_ptr<TMainForm> ShowMainWindow(int width = 0, int height = 0) {
    auto form = std::make_unique<TMainForm>();
    MainForm = form.get();
    form->ProgramFolder = folder_->path().string() + "/";
    form->BuildWindow();
    form->InitFromProgramFolder();
    config_ = std::make_unique<TConfigDlg>();
    ConfigDlg = config_.get();
    config_->FormCreate();
    platform::Application::SetMainForm(form.get());
    if (width > 0) form->SetClientSize(width, height);
    form->ShowForm();
    Pump();
    return form;
  }
  static void Pump() {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      platform::Application::ProcessMessages();
    }
  }
  std::unique_ptr<platform::qt::Widgetset> ws_;
  std::unique_ptr<testing::ScratchFolder> folder_;
  std::unique_ptr<TConfigDlg> config_;
};

TEST_F(MainWindowQt, DrawingWindowWithALineRendersInsideTheMainWindow) {
  std::unique_ptr<TMainForm> form = ShowMainWindow(1280, 860);

  ASSERT_EQ(NewChildWindow(form->ProgramFolder + "DRAW\\part.ra8"), 1);
  TDrawingWindow* window = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(window, nullptr);
  window->SetBounds(0, 0, 900, 560);
  Pump();
  TMDIChild& doc = window->Document();
  ASSERT_GE(doc.AddLine(0, 0, 1, 20, 20, 250, 160, 1), 0);
  ZoomToFit(doc);
  doc.Hooks.RepaintPage(doc, 0);
  window->PaintBox1->Flush();
  Pump();

  QWidget* w = ws_->WindowOf(*form);
  ASSERT_TRUE(w->isVisible());
  const QImage shot = w->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  testing::FailurePictures shots("main-window");
  shots.Add("main_window", shot);
  EXPECT_GT(ColoursIn(shot, shot.rect()).size(), 16u) << "blank render";

  // The drawing area shows the background, the page frame and the line.
  QWidget* box = platform::qt::AdapterOf(*window->PaintBox1)->Widget();
  const QRect area(box->mapTo(w, QPoint(0, 0)), box->size());
  ASSERT_FALSE(area.isEmpty());
  EXPECT_GE(ColoursIn(shot, area).size(), 2u);
  // The status bar carries the running command's name.
  EXPECT_FALSE(form->Controls->StatusBar->Panels()[0]->Text().empty());

  window->Close();
  Pump();
  EXPECT_EQ(ActiveDrawingWindow(), nullptr);
  form.reset();
  MainForm = nullptr;
}


// The main window and every drawing window carry the program's icon, not
// the window system's default (Qt's logo on the drawing windows); it is the
// program's SVG picture drawn at the size asked for, not a neighbouring size
// scaled (a drawing window's corner asks for one between the usual sizes).
TEST_F(MainWindowQt, TheWindowsCarryTheProgramsIcon) {
  ASSERT_TRUE(platform::qt::SetProgramIcon(std::string(QZ_PROGRAM_DIR) + "/"));
  ASSERT_FALSE(QApplication::windowIcon().pixmap(32).isNull());
  QSvgRenderer svg(QStringLiteral(QZ_PROGRAM_DIR "/Icons/qzcad8.svg"));
  ASSERT_TRUE(svg.isValid());
  for (int size : {16, 18, 22, 32, 48, 128}) {
    SCOPED_TRACE(size);
    QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    svg.render(&painter);
    painter.end();
    EXPECT_EQ(QApplication::windowIcon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              drawn);
  }
  std::unique_ptr<TMainForm> form = ShowMainWindow();
  ASSERT_EQ(NewChildWindow(form->ProgramFolder + "DRAW\\part.ra8"), 1);
  TDrawingWindow* window = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(window, nullptr);
  Pump();
  const qint64 program = QApplication::windowIcon().cacheKey();
  EXPECT_EQ(ws_->WindowOf(*form)->windowIcon().cacheKey(), program);
  QWidget* w = ws_->WindowOf(*window);
  QMdiSubWindow* sub = nullptr;
  for (QWidget* p = w; p && !sub; p = p->parentWidget()) sub = qobject_cast<QMdiSubWindow*>(p);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->windowIcon().cacheKey(), program);
  window->Close();
  Pump();
  form.reset();
  MainForm = nullptr;
  QApplication::setWindowIcon(QIcon());
}

// File > Open of a drawing whose import warns of kinds it did not read:
// under the warning the status bar shows the new drawing's element count
// (the count's call queued for the event loop does not run while a modal
// box is up).
TEST_F(MainWindowQt, AnImportThatWarnsShowsItsElementCountUnderTheWarning) {
  const fs::path source = fs::path(QZ_SHARED_TESTDATA) / "sxf" / "ezsxf" / "D0LS004Z.SFC";
  if (!fs::exists(source)) GTEST_SKIP() << "the corpus is not there";
  const fs::path copy = *folder_ / "drawing.sfc";
  fs::copy_file(source, copy);
  std::unique_ptr<TMainForm> form = ShowMainWindow(1280, 860);
  platform::TestResponder& responder = platform::HeadlessResponder();
  responder.Reset();
  platform::DialogBackend* qtBackend = platform::InstalledDialogBackend();
  platform::SetDialogBackend(&responder);
  std::vector<std::string> underTheBox;
  responder.on_message_box = [&](const platform::MessageBoxRequest&) {
    underTheBox.push_back(form->Controls->StatusBar->Panels()[9]->Text());
    return platform::IDOK;
  };
  testing_support::FileOpen(*form, copy.string());
  Pump();
  responder.on_message_box = nullptr;
  platform::SetDialogBackend(qtBackend);
  ASSERT_EQ(form->MDIChildCount(), 1);
  const int count = ActiveDrawingWindow()->ElementCount;
  ASSERT_GT(count, 1000);
  char want[32];
  std::snprintf(want, sizeof want, "L%7d", count);
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_NE(responder.shown[0].text.find("fill_area_style_hatching_feature"), std::string::npos);
  EXPECT_EQ(underTheBox, std::vector<std::string>{want});
  EXPECT_EQ(form->Controls->StatusBar->Panels()[9]->Text(), want);
  responder.Reset();
  if (TDrawingWindow* window = DrawingWindowOf(*ActiveDrawingWindow())) {
    window->Document().Modified = 0;
    window->Close();
  }
  Pump();
  form.reset();
  MainForm = nullptr;
}

// A page of 40,000 elements, most of them under a pixel at the fit (tiny
// ellipses and curves among lines and circles), through the drawing
// window: the status bar shows the count once the loop has run, and the
// repaint shares the page among threads without changing a pixel.
TEST_F(MainWindowQt, ALargePageOfSmallShapesShowsItsCountAndRepaintsTheSameOnThreads) {
  std::unique_ptr<TMainForm> form = ShowMainWindow(1280, 860);

  ASSERT_EQ(NewChildWindow(form->ProgramFolder + "DRAW\\large.ra8"), 1);
  TDrawingWindow* window = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(window, nullptr);
  window->SetBounds(0, 0, 900, 560);
  Pump();
  TMDIChild& doc = window->Document();
  std::srand(777);
  auto rnd = [](double lo, double hi) { return lo + (hi - lo) * (std::rand() / double(RAND_MAX)); };
  for (int i = 0; i < 40000; ++i) {
    const double x = rnd(0, 400), y = rnd(0, 280), size = rnd(0.05, 2.5);
    switch (i % 4) {
      case 0: ASSERT_GE(doc.AddEllipse(i % 8, 0, 1, x, y, rnd(0, 3), size, size / 2, 0, kTwoPi, 0), 0); break;
      case 1: {
        const tgDPoint pts[3] = {{x, y}, {x + size / 2, y + size}, {x + size, y}};
        ASSERT_GE(doc.AddCurve(i % 8, 0, 1, pts, 3, 0, 0), 0);
        break;
      }
      case 2: ASSERT_GE(doc.AddCircle(i % 8, 0, 1, x, y, size, 0), 0); break;
      default: ASSERT_GE(doc.AddLine(i % 8, 0, 1, x, y, x + 4 * size, y + size, 0), 0); break;
    }
  }
  Pump();
  EXPECT_EQ(form->Controls->StatusBar->Panels()[9]->Text(), "L  40000");

  QWidget* w = ws_->WindowOf(*form);
  QWidget* box = platform::qt::AdapterOf(*window->PaintBox1)->Widget();
  const QRect area(box->mapTo(w, QPoint(0, 0)), box->size());
  auto shoot = [&] {
    doc.Hooks.RepaintPage(doc, 0);
    window->PaintBox1->Flush();
    Pump();
    return w->grab().toImage().copy(area);
  };
  const RepaintThreading saved = GetRepaintThreading();
  ZoomToFit(doc);
  SetRepaintThreading({1, 30000});
  const QImage one = shoot();
  SetRepaintThreading({2, 30000});
  const QImage two = shoot();
  SetRepaintThreading({3, 30000});
  const QImage three = shoot();
  SetRepaintThreading(saved);
  testing::FailurePictures shots("large-page");
  shots.Add("one_thread", one);
  shots.Add("two_threads", two);
  ASSERT_FALSE(one.isNull());
  EXPECT_GT(ColoursIn(one, one.rect()).size(), 4u) << "blank render";
  EXPECT_EQ(one, two);
  EXPECT_EQ(one, three);

  window->Close();
  Pump();
  form.reset();
  MainForm = nullptr;
}

}  // namespace
}  // namespace qz
