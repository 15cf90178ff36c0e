#pragma once
// Fonts the program brings along beside the installed ones, and Qt's font
// database for text drawn by the raster canvas.
#include <filesystem>
#include <string>

namespace platform {

/// Text needs Qt's font database, which lives in the GUI application object.
/// Programs create theirs at start; tools and tests get a headless one here
/// (offscreen platform when no display is set).
void EnsureGuiApplication();

/// Adds a font file to the fonts this program can use, for glyph outlines
/// (fontconfig) and for drawn text (Qt) alike, so that its family resolves by
/// name like an installed one. Returns the family name (UTF-8), "" when the
/// file cannot be read as a font.
std::string AddApplicationFont(const std::filesystem::path& file);

}  // namespace platform
