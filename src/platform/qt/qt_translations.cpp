#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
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
  // Qt's own words outside its catalogues (the file dialogs' type names,
  // "unknown" among them, come from the MIME database's comments) follow
  // the default locale: the program's language, not the machine's.
  // Numbers keep the form they had (no group separators).
  static const QLocale initial;
  QLocale locale = language == "en" ? initial : QLocale(QLocale::Japanese, QLocale::Japan);
  if (language != "en") locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  QLocale::setDefault(locale);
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
