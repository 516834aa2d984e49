#pragma once

#include <QString>
#include <QUrl>
#include <array>

// The six paid video effects: name, prices, how each plays over a box, and its clip.
// The name a push carries only picks a row here; nothing is built from it.
namespace VideoEffects {

struct Effect
{
    const char* name; // as the server and the text keys ("effect_" + name) spell it
    int price;
    int proPrice; // when the target is PRO
    int playMs;
    bool fades;
    double backAlpha; // a black backdrop over the whole box; 0: none
    const char* clip; // the clip's QML component
};

inline constexpr std::array<Effect, 6> kTable = {{
    {"tomato", 200, 2000, 1300, false, 0, "qrc:/ZT/Effects/ef_tomato.qml"},
    {"petals", 80, 80, 15000, true, 0, "qrc:/ZT/Effects/ef_petals.qml"},
    {"diamonds", 2800, 2800, 15000, true, 0, "qrc:/ZT/Effects/ef_diamonds.qml"},
    {"snow", 50, 500, 1500, false, 0, "qrc:/ZT/Effects/ef_snow.qml"},
    {"kiss", 150, 150, 4000, false, 0, "qrc:/ZT/Effects/ef_kiss.qml"},
    {"noLight", 1200, 12000, 19350, false, 1, "qrc:/ZT/Effects/ef_noLight.qml"},
}};

// The row of a name; null for a name the table does not list.
inline const Effect* find(const QString& name)
{
    for (const Effect& e : kTable) {
        if (name == QLatin1String(e.name))
            return &e;
    }
    return nullptr;
}

inline int priceFor(const Effect& e, bool targetIsPro) { return targetIsPro ? e.proPrice : e.price; }

} // namespace VideoEffects
