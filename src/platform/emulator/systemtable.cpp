/*
 * Holds the fixed list of systems and answers lookups by key from it. The list is built on the
 * first call and then shared read-only, so later lookups just scan it in order. In a playable
 * entry, keys and buttons run in parallel: the position is the input bit, so both must be
 * reordered together.
 */
#include "platform/emulator/systemtable.h"

#include <Qt>

namespace SystemTable {

namespace {

// libretro joypad ids
enum { B = 0, Y = 1, SELECT = 2, START = 3, UP = 4, DOWN = 5, LEFT = 6, RIGHT = 7, A = 8, X = 9, L = 10, R = 11 };

const QList<System>& table()
{
    static const QList<System> t = [] {
        const QList<int> arrows = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
        System nes{QStringLiteral("nes"),
                   true,
                   arrows + QList<int>{Qt::Key_Z, Qt::Key_X, Qt::Key_Space, Qt::Key_Return},
                   {UP, DOWN, LEFT, RIGHT, B, A, SELECT, START},
                   QStringLiteral("Z, X, SPACE, ENTER")};
        // Position 6 pairs Key_C with R, so C drives input bit 6 and the core sees button 11.
        System smc{QStringLiteral("smc"),
                   true,
                   arrows + QList<int>{Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_A, Qt::Key_S, Qt::Key_D, Qt::Key_Space, Qt::Key_Return},
                   {UP, DOWN, LEFT, RIGHT, B, A, R, Y, X, L, SELECT, START},
                   QStringLiteral("Z, X, C, A, S, D, SPACE, ENTER")};
        // Known but not playable, so both lists stay empty.
        System gen{QStringLiteral("gen"), false, {}, {}, QStringLiteral("Z, X, C, A, S, D, SPACE, ENTER")};
        System bin = gen;
        bin.key = QStringLiteral("bin");
        System gb{QStringLiteral("gb"),
                  true,
                  arrows + QList<int>{Qt::Key_Z, Qt::Key_X, Qt::Key_D, Qt::Key_C, Qt::Key_Space, Qt::Key_Return},
                  {UP, DOWN, LEFT, RIGHT, B, A, L, R, SELECT, START},
                  QStringLiteral("Z, X, D, C, SPACE, ENTER")};
        // A copy that differs only in its key, so gbc shares the controls of gb.
        System gbc = gb;
        gbc.key = QStringLiteral("gbc");
        System gba = gb;
        gba.key = QStringLiteral("gba");
        return QList<System>{nes, smc, gen, bin, gb, gbc, gba};
    }();
    return t;
}

} // namespace

System find(const QString& key)
{
    for (const System& s : table())
        if (s.key == key)
            return s;
    // An unknown key gives a default entry: playable is false and the lists are empty.
    return {};
}

QStringList keys()
{
    QStringList out;
    for (const System& s : table())
        out << s.key;
    return out;
}

QString corePath(const QString& key) { return QStringLiteral("kite7/libs/") + key + QStringLiteral(".so"); }

} // namespace SystemTable
