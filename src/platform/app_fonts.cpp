#include "platform/app_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <cstdlib>
#include <mutex>

#include "platform/font_map.h"
#include "platform/fontconfig_calls.h"
#include "platform/numbers.h"

namespace platform {

void EnsureGuiApplication() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "qzcad8";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    KeepCNumericLocale();
  });
}

std::string AddApplicationFont(const std::filesystem::path& file) {
  EnsureGuiApplication();
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) return {};
  // The same file for fontconfig, so outlines and name look-ups find it too.
  if (const FontconfigCalls* fc = Fontconfig())
    fc->FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
  ForgetMappedFamilies();
  return families.front().toStdString();
}

}  // namespace platform
