#pragma once

#include <QString>

// The client's embedded assets (qrc:/zt/...): Roboto in regular, medium and bold, the icon
// font "Fontello" in normal and italic, the click and message sounds, flags and nick icons, and
// the chat's smiles and stickers.
namespace Assets {

// Registers the embedded fonts with the application; safe to call more than once. Needs a
// QGuiApplication. Returns false when a font could not be registered.
bool install();

// Family names as registered.
inline constexpr const char* iconFontFamily = "Fontello";
inline constexpr const char* textFontFamily = "Roboto";

// Resource addresses ("qrc:/zt/..."), for QML and QUrl; the ":/zt/..." forms for Qt file APIs.
QString soundUrl(const QString& name); // "click", "private_message", "public_message"
QString flagPath(const QString& key); // ":/zt/flags/<key>.png"
QString iconPath(const QString& name); // ":/zt/icons/<name>.png"
// The chat's packed pictures: ":/zt/chat/<name>.png" (a strip of frames) and the manifest
// of their sizes and frames, ":/zt/chat/manifest.json".
QString chatPicturePath(const QString& name);
QString chatManifestPath();
// The enchantments' and video effects' packed pictures, ":/zt/effects/<name>.png", with their
// manifest of the same form.
QString effectsPicturePath(const QString& name);
QString effectsManifestPath();
// The pets' clips and the pillow, ":/zt/pets/<name>.png", with their manifest of the same form.
QString petsPicturePath(const QString& name);
QString petsManifestPath();

} // namespace Assets
