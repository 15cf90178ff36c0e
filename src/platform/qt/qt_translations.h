#pragma once
// Qt's own texts (the buttons of message boxes, the file, colour, font and
// print dialogs) in the language of the program's interface: Qt's
// translation catalogues ("qtbase_ja.qm" and "qt_ja.qm" of the Debian
// package qt6-translations-l10n) installed on the running application.
#include <string>
#include <string_view>

namespace platform::qt {

/// The Qt language code of an interface language named by the language
/// file (its text 0x90, CP932): "en" when it names English, else "ja".
std::string QtLanguageOf(std::string_view languageName);

/// Installs Qt's catalogues for `language` ("ja"; "en" needs none and
/// removes those installed before). Returns whether Qt's base texts are
/// now in that language. Needs the application object.
bool InstallQtTranslations(const std::string& language);

}  // namespace platform::qt
