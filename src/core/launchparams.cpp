#include "core/launchparams.h"

LaunchParams LaunchParams::parse(const QStringList& args)
{
    LaunchParams p;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--settings")) {
            if (i + 1 < args.size())
                p.settingsFile = args.at(++i);
            continue;
        }
        if (a.startsWith(QLatin1String("--settings="))) {
            p.settingsFile = a.mid(11);
            continue;
        }
        if (a.startsWith(QLatin1Char('-')))
            continue; // options of the runtime itself
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        p.values.insert(a.left(eq), a.mid(eq + 1));
    }
    return p;
}
