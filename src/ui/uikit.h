#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Glyphs of the icon font "Fontello" that the kit itself draws.
namespace Glyph {
inline constexpr char16_t CROSS = 0xE800;
inline constexpr char16_t SEARCH = 0xE801;
inline constexpr char16_t COG = 0xE802;
inline constexpr char16_t FULLSCREEN = 0xE806;
inline constexpr char16_t ARROW_DOWN = 0xE809;
inline constexpr char16_t COIN = 0xE823;
inline constexpr char16_t STAR = 0xE82A;
inline constexpr char16_t PLAY = 0xE83C;
inline constexpr char16_t PAUSE = 0xE83D;
inline constexpr char16_t REPLAY = 0xE840;
inline constexpr char16_t PRO = 0xE843;
} // namespace Glyph

// Rating stars: one to five star glyphs separated by single blanks.
class RatingStars
{
public:
    static int count(int rating);
    static QString text(int rating);
};

// The kit's helpers for views: flags, icons, stars and the icon font's name.
class UiKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString iconFont READ iconFont CONSTANT)
    Q_PROPERTY(QString textFont READ textFont CONSTANT)
    Q_PROPERTY(QString coin READ coin CONSTANT)
    Q_PROPERTY(QString star READ star CONSTANT)
public:
    static UiKit* instance();
    static UiKit* create(QQmlEngine*, QJSEngine*) { return instance(); }

    QString iconFont() const { return QStringLiteral("Fontello"); }
    QString textFont() const { return QStringLiteral("Roboto"); }
    QString coin() const { return QString(QChar(Glyph::COIN)); }
    QString star() const { return QString(QChar(Glyph::STAR)); }

    Q_INVOKABLE QString ratingStars(int rating) const { return RatingStars::text(rating); }
    Q_INVOKABLE QString flagUrl(const QString& countryCode) const;
    Q_INVOKABLE QString langFlagUrl(const QString& langCode) const;
    Q_INVOKABLE QString iconUrl(const QString& name) const;
    Q_INVOKABLE QString glyph(int codePoint) const { return QString(QChar(char16_t(codePoint))); }
    Q_INVOKABLE void openPopup(const QString& className) const;

private:
    UiKit() = default;
};
