#pragma once
// The program's style: the desktop's own style, except that over Fusion
// the few pictures Qt keeps as PNG files in its resources and a main window
// needs at once (the overflow chevrons of menu and tool bars, the folder,
// file and drive pictures of the folder views, the frame of a group box)
// are read as the PNG files they are. Read by name, Qt first asks every
// picture-format plugin whether it claims such a file, which loads all of
// them with their libraries (TIFF, WebP, MNG, colour management): 1.4 MB
// that a plain start never needs. The pictures are Qt's own, pixel for
// pixel; where the icon theme has a picture (a folder on a themed desktop)
// Fusion gives it as before, and a Qt without these files draws its own way.
#include <QIcon>
#include <QMutex>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace platform::qt {

class ProgramStyle : public QProxyStyle {
 public:
  /// Over `base`, or the desktop's default style when null.
  explicit ProgramStyle(QStyle* base = nullptr) : QProxyStyle(base) {}
  /// Installs the style on the running application unless it has it.
  static void Install();

  QIcon standardIcon(StandardPixmap sp, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  QPixmap standardPixmap(StandardPixmap sp, const QStyleOption* option = nullptr,
                         const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

 private:
  // Whether the style below is Fusion, whose pictures these are.
  bool FusionBelow() const;
  // A picture of the resources by its file stem, read once (a null
  // picture where there is no such file); under the mutex.
  QPixmap Picture(const QString& stem) const;
  bool AddPictures(QIcon& icon, const char* stem, const int (&sizes)[3], QIcon::State state) const;
  // Whether the icon theme has a picture by one of `names` (null names are
  // passed over). Qt's icon loader is not made for threads: the theme is
  // asked in the GUI thread only, and another thread asking before it has
  // been is told nothing (nullopt), so that it takes the style's own way.
  std::optional<bool> ThemeHasAny(std::initializer_list<const char*> names) const;

  // Folder views ask from their gatherer thread too.
  mutable QMutex mutex_;
  mutable std::map<QString, QPixmap> files_;
  mutable std::map<std::string, bool> theme_;
};

}  // namespace platform::qt
