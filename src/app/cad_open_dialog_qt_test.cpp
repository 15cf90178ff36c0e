// File > Open on the Qt widgetset (offscreen): the open dialog carries the
// drawing preview at its right edge, and moving to a drawing paints it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QTimer>

#include <memory>
#include <string>

#include "document/mdi_child.h"
#include "files/drawing_file_v8.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/qt/widgetset.h"
#include "shell/window/main_form.h"
#include "app/qt_program_window_test.h"
#include "support/failure_pictures.h"

namespace qz {
namespace {

class CadOpenDialogQt : public testing_support::QtProgramWindowTest {};

TEST_F(CadOpenDialogQt, PreviewSitsAtTheRightAndPaintsTheSelectedDrawing) {
  TMDIChild doc;
  doc.AddLine(0, 0, 1, -50, -30, 50, 30, 0);
  doc.AddCircle(2, 0, 1, 0, 0, 25, 0);
  const std::string drawing = Path("preview.ra8");
  ASSERT_EQ(1, WriteDrawingV8(doc, drawing));

  bool seen = false;
  int ink = 0;
  QSize dialogSize, previewSize;
  QRect previewRect;
  int zoomedInk = 0;
  std::string tip;
  testing::FailurePictures shots("cad-open-dialog");
  Qt::CursorShape panning = Qt::ArrowCursor, after = Qt::SizeAllCursor;
  auto inkOf = [](QWidget* w) {
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
        n += c != 0xFFFFFF && c != 0xC0C0C0;
      }
    return n;
  };
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    seen = true;
    auto* preview = dlg->findChild<QWidget*>("SidePreview");
    if (preview) {
      // The user clicks the drawing in the file list.
      dlg->selectFile(QString::fromStdString(drawing));
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      auto* view = dlg->findChild<QAbstractItemView*>("treeView");
      if (view && view->selectionModel() && !view->selectionModel()->selectedIndexes().isEmpty()) {
        const QModelIndex index = view->selectionModel()->selectedIndexes().front();
        view->setCurrentIndex(QModelIndex());
        view->setCurrentIndex(index);
      }
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      dialogSize = dlg->size();
      previewSize = preview->size();
      previewRect = QRect(preview->mapTo(dlg, QPoint(0, 0)), preview->size());
      shots.Add("cad_open_dialog", dlg->grab().toImage());
      ink = inkOf(preview);
      // A notch of the wheel zooms in around the cursor; a move puts the
      // cursor's coordinates into the tool tip; the middle button drags
      // with the four-way cursor.
      const QPointF at(preview->width() / 2.0, preview->height() / 2.0);
      const QPointF global = preview->mapToGlobal(at);
      QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(preview, &wheel);
      zoomedInk = inkOf(preview);
      QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(preview, &move);
      tip = preview->toolTip().toStdString();
      QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
      QApplication::sendEvent(preview, &press);
      panning = preview->cursor().shape();
      QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(preview, &release);
      after = preview->cursor().shape();
    }
    dlg->reject();
  });
  dynamic_cast<platform::Action*>(form().FindComponent("AcFileOpen"))->Execute();
  ASSERT_TRUE(seen) << "the open dialog did not show";
  ASSERT_TRUE(previewSize.isValid()) << "no preview in the open dialog";
  EXPECT_EQ(previewSize.width(), platform::FilePreviewPane::kSidePreviewWidth);
  EXPECT_EQ(previewSize.height(), dialogSize.height() - platform::FilePreviewPane::kSidePreviewShorter);
  // In the strip the dialog grew by, up to the layout's margin.
  EXPECT_GE(previewRect.left(), dialogSize.width() - platform::FilePreviewPane::kSidePreviewExtra - 12);
  EXPECT_LE(previewRect.right(), dialogSize.width());
  EXPECT_GT(ink, 200) << "the drawing was not painted";
  EXPECT_GT(zoomedInk, ink * 5 / 4) << "the wheel did not zoom in";
  EXPECT_EQ(0u, tip.rfind("X", 0)) << tip;
  EXPECT_NE(std::string::npos, tip.find(" Y")) << tip;
  EXPECT_EQ(Qt::SizeAllCursor, panning);
  EXPECT_NE(Qt::SizeAllCursor, after);
}

}  // namespace
}  // namespace qz
