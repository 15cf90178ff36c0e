// The program's style gives Qt's own pictures, read without the picture
// plugins: each icon, picture and group-box frame it makes itself equals,
// pixel for pixel, the one Fusion makes, in every mode, state, size and
// direction asked for.
#include "platform/qt/program_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QGuiApplication>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <memory>

#include "platform/qt/qt_test_fixture.h"

namespace platform::qt {
namespace {

class ProgramStyleTest : public WidgetsetFixture {
 protected:
  void SetUp() override {
    WidgetsetFixture::SetUp();
    fusion.reset(QStyleFactory::create("fusion"));
    ASSERT_NE(fusion, nullptr);
    ours = std::make_unique<ProgramStyle>(QStyleFactory::create("fusion"));
  }
  std::unique_ptr<QStyle> fusion;
  std::unique_ptr<ProgramStyle> ours;
};

QImage ImageOf(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

TEST_F(ProgramStyleTest, IconsAndPicturesAreFusionsOwn) {
  const QStyle::StandardPixmap pictures[] = {
      QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
      QStyle::SP_DirIcon, QStyle::SP_DirHomeIcon, QStyle::SP_FileIcon, QStyle::SP_DriveHDIcon,
      QStyle::SP_DirLinkIcon, QStyle::SP_DirClosedIcon, QStyle::SP_TrashIcon};
  // Asked with a widget of either direction, with an option of either
  // direction, and in a right-to-left application.
  for (int asked = 0; asked < 5; ++asked) {
    QWidget asker;
    asker.setLayoutDirection(asked == 1 ? Qt::RightToLeft : Qt::LeftToRight);
    QStyleOption option;
    option.direction = asked == 3 ? Qt::RightToLeft : Qt::LeftToRight;
    const QStyleOption* withOption = asked == 2 || asked == 3 ? &option : nullptr;
    QGuiApplication::setLayoutDirection(asked == 4 ? Qt::RightToLeft : Qt::LeftToRight);
    for (QStyle::StandardPixmap sp : pictures) {
      SCOPED_TRACE(testing::Message() << "picture " << int(sp) << " asked " << asked);
      const QIcon theirs = fusion->standardIcon(sp, withOption, &asker);
      const QIcon mine = ours->standardIcon(sp, withOption, &asker);
      ASSERT_FALSE(theirs.isNull());
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (QIcon::State state : {QIcon::Off, QIcon::On}) {
          SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " state " << int(state));
          EXPECT_EQ(mine.availableSizes(mode, state), theirs.availableSizes(mode, state));
          for (int size : {5, 8, 10, 12, 16, 20, 24, 32, 48, 64, 128, 200}) {
            SCOPED_TRACE(size);
            EXPECT_EQ(ImageOf(mine.pixmap(size, mode, state)), ImageOf(theirs.pixmap(size, mode, state)));
          }
        }
      EXPECT_EQ(ImageOf(ours->standardPixmap(sp, withOption, &asker)),
                ImageOf(fusion->standardPixmap(sp, withOption, &asker)));
    }
  }
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ProgramStyleTest, GroupBoxFramesAreFusionsOwn) {
  struct Case {
    const char* title;
    bool checkable, flat, enabled;
    int width, height;
  } cases[] = {
      {"", false, false, true, 120, 80},   {"加工条件", false, false, true, 200, 90},
      {"Tool", true, false, true, 160, 70}, {"", true, false, false, 60, 40},
      {"Flat", false, true, true, 150, 60}, {"Small", false, false, false, 20, 14},
      {"", false, false, true, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.title << "\" " << c.width << "x" << c.height);
    QGroupBox box(QString::fromUtf8(c.title));
    box.setCheckable(c.checkable);
    box.setFlat(c.flat);
    box.setEnabled(c.enabled);
    box.resize(c.width, c.height);
    box.setStyle(fusion.get());
    const QImage theirs = ImageOf(box.grab());
    box.setStyle(ours.get());
    const QImage mine = ImageOf(box.grab());
    box.setStyle(nullptr);
    EXPECT_EQ(mine, theirs);
  }
}

// The program keeps the style the application chose (the desktop's, or the
// user's -style): over another style than Fusion every picture and frame
// is that style's own.
TEST_F(ProgramStyleTest, KeepsTheApplicationsChosenStyleAndItsPictures) {
  auto* installed = dynamic_cast<ProgramStyle*>(QApplication::style());
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(installed->baseStyle()->name().toLower(), QStringLiteral("fusion"));

  QApplication::setStyle(QStyleFactory::create("windows"));
  ProgramStyle::Install();
  installed = dynamic_cast<ProgramStyle*>(QApplication::style());
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(installed->baseStyle()->name().toLower(), QStringLiteral("windows"));
  std::unique_ptr<QStyle> windows(QStyleFactory::create("windows"));
  for (QStyle::StandardPixmap sp : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_DirIcon,
                                    QStyle::SP_FileIcon, QStyle::SP_DriveHDIcon}) {
    SCOPED_TRACE(int(sp));
    EXPECT_EQ(ImageOf(installed->standardIcon(sp).pixmap(16)), ImageOf(windows->standardIcon(sp).pixmap(16)));
  }
  QGroupBox box(QStringLiteral("Tool"));
  box.resize(120, 60);
  box.setStyle(windows.get());
  const QImage theirs = ImageOf(box.grab());
  box.setStyle(installed);
  EXPECT_EQ(ImageOf(box.grab()), theirs);
  box.setStyle(nullptr);
  QApplication::setStyle(QStyleFactory::create("fusion"));
  ProgramStyle::Install();
}

}  // namespace
}  // namespace platform::qt
