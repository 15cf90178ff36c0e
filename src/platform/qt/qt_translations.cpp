#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace platform::qt {

namespace {
std::vector<std::unique_ptr<QTranslator>>& Installed() {
  static std::vector<std::unique_ptr<QTranslator>> translators;
  return translators;
}
}  // namespace

std::string QtLanguageOf(std::string_view languageName) {
  return languageName.find("English") != std::string_view::npos ? "en" : "ja";
}

bool InstallQtTranslations(const std::string& language) {
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  for (auto& t : Installed()) QCoreApplication::removeTranslator(t.get());
  Installed().clear();
  if (language == "en") return true;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool base = false;
  for (const char* catalogue : {"qtbase_", "qt_"}) {
    auto t = std::make_unique<QTranslator>();
    if (!t->load(QString::fromLatin1(catalogue) + QString::fromStdString(language), folder)) continue;
    QCoreApplication::installTranslator(t.get());
    if (catalogue[2] == 'b') base = true;
    Installed().push_back(std::move(t));
  }
  return base;
}

}  // namespace platform::qt
