#include "platform/qt/program_style.h"

#include <QApplication>
#include <QCoreApplication>
#include <qdrawutil.h>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMutexLocker>
#include <QStyleFactory>
#include <QThread>
#include <QStyleOption>
#include <QWidget>

namespace platform::qt {
namespace {

// Where Qt's common style keeps its PNG pictures.
constexpr char kFolder[] = ":/qt-project.org/styles/commonstyle/images/";

// An icon of the common style: the icon-theme names the style tries first
// (where the theme has one, the style's own way is taken), and the file
// stems of its Off and On states with the sizes they come in.
struct ResourceIcon {
  QStyle::StandardPixmap sp;
  const char* themeName;
  const char* offStem;
  const char* offStemRtl;  // right-to-left variant, if any
  const char* onStem;
  int sizes[3];
};

constexpr ResourceIcon kIcons[] = {
    {QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, "toolbar-ext-h", "toolbar-ext-h-rtl", nullptr, {8, 16, 32}},
    {QStyle::SP_ToolBarVerticalExtensionButton, nullptr, "toolbar-ext-v", nullptr, nullptr, {5, 10, 20}},
    {QStyle::SP_DirIcon, "folder", "dirclosed", nullptr, "diropen", {16, 32, 128}},
    {QStyle::SP_DirHomeIcon, "user-home", "dirclosed", nullptr, "diropen", {16, 32, 128}},
    {QStyle::SP_FileIcon, "text-x-generic", "file", nullptr, nullptr, {16, 32, 128}},
};

// A picture the common style reads from one file of its resources; its
// icon is made from it.
struct ResourcePixmap {
  QStyle::StandardPixmap sp;
  const char* themeNames[2];
  const char* file;
};

constexpr ResourcePixmap kPixmaps[] = {
    {QStyle::SP_DriveHDIcon, {"drive-harddisk", "hdd_unmount"}, "harddrive-16"},
    {QStyle::SP_DirLinkIcon, {"folder", "emblem-symbolic-link"}, "dirlink-16"},
};

// A PNG of the resources read as PNG, without asking the plugins.
QImage ReadPng(const QString& stem) {
  QImageReader reader(QString::fromLatin1(kFolder) + stem + ".png", "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

}  // namespace

QPixmap ProgramStyle::Picture(const QString& stem) const {
  auto found = files_.find(stem);
  if (found != files_.end()) return found->second;
  const QImage image = ReadPng(stem);
  return files_.emplace(stem, image.isNull() ? QPixmap() : QPixmap::fromImage(image)).first->second;
}

bool ProgramStyle::AddPictures(QIcon& icon, const char* stem, const int (&sizes)[3], QIcon::State state) const {
  for (int size : sizes) {
    const QPixmap picture = Picture(QLatin1String(stem) + '-' + QString::number(size));
    if (picture.isNull()) return false;
    icon.addPixmap(picture, QIcon::Normal, state);
  }
  return true;
}

void ProgramStyle::Install() {
  if (!QApplication::instance() || dynamic_cast<ProgramStyle*>(QApplication::style())) return;
  // Over the style the application chose (the desktop's, or the user's
  // -style or QT_STYLE_OVERRIDE).
  QApplication::setStyle(new ProgramStyle(QStyleFactory::create(QApplication::style()->name())));
}

bool ProgramStyle::FusionBelow() const {
  return baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

std::optional<bool> ProgramStyle::ThemeHasAny(std::initializer_list<const char*> names) const {
  const bool guiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  QMutexLocker lock(&mutex_);
  bool any = false;
  for (const char* name : names) {
    if (!name) continue;
    auto known = theme_.find(name);
    if (known == theme_.end()) {
      if (!guiThread) return std::nullopt;
      lock.unlock();
      const bool has = QIcon::hasThemeIcon(QLatin1String(name));
      lock.relock();
      known = theme_.emplace(name, has).first;
    }
    any = any || known->second;
  }
  return any;
}

QIcon ProgramStyle::standardIcon(StandardPixmap sp, const QStyleOption* option, const QWidget* widget) const {
  const ResourceIcon* icon = nullptr;
  for (const ResourceIcon& i : kIcons)
    if (i.sp == sp) icon = &i;
  if (!icon || !FusionBelow()) return QProxyStyle::standardIcon(sp, option, widget);
  const std::optional<bool> themed = ThemeHasAny({icon->themeName});
  if (!themed || *themed) return QProxyStyle::standardIcon(sp, option, widget);
  // Fusion goes by the option's direction, else the application's (not
  // the widget's).
  const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
  const bool rtl = direction == Qt::RightToLeft && icon->offStemRtl;
  {
    // A new icon each time, as Fusion gives, over pictures read once.
    QMutexLocker lock(&mutex_);
    QIcon made;
    if (AddPictures(made, rtl ? icon->offStemRtl : icon->offStem, icon->sizes, QIcon::Off) &&
        (!icon->onStem || AddPictures(made, icon->onStem, icon->sizes, QIcon::On)))
      return made;
  }
  return QProxyStyle::standardIcon(sp, option, widget);
}

QPixmap ProgramStyle::standardPixmap(StandardPixmap sp, const QStyleOption* option, const QWidget* widget) const {
  const ResourcePixmap* pixmap = nullptr;
  for (const ResourcePixmap& p : kPixmaps)
    if (p.sp == sp) pixmap = &p;
  if (!pixmap || !FusionBelow()) return QProxyStyle::standardPixmap(sp, option, widget);
  const std::optional<bool> themed = ThemeHasAny({pixmap->themeNames[0], pixmap->themeNames[1]});
  if (!themed || *themed) return QProxyStyle::standardPixmap(sp, option, widget);
  {
    QMutexLocker lock(&mutex_);
    const QPixmap picture = Picture(QLatin1String(pixmap->file));
    if (!picture.isNull()) return picture;
  }
  return QProxyStyle::standardPixmap(sp, option, widget);
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  if (element != PE_FrameGroupBox || !FusionBelow()) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // Fusion's frame of a group box: its picture stretched over the box below
  // the title, 6 pixels of each edge kept.
  QPixmap frame;
  {
    QMutexLocker lock(&mutex_);
    frame = Picture(QStringLiteral("fusion_groupbox"));
  }
  if (frame.isNull()) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  constexpr int kTopMargin = 3;
  int top = kTopMargin;
  const auto* box = qobject_cast<const QGroupBox*>(widget);
  if (!box || box->isCheckable() || !box->title().isEmpty())
    top += qMax(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height());
  qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), frame);
}

}  // namespace platform::qt
