#include "layout/chat/chatreplacer.h"

#include <utility>

ChatReplace::ChatReplace(QStringList faces, QString code)
    : m_faces(std::move(faces))
    , m_code(std::move(code))
{}

QString ChatReplace::replace(const QString& text) const
{
    // Words are cut at plain spaces only, so runs of spaces and the ends stay as they were.
    QStringList words = text.split(QLatin1Char(' '));
    bool changed = false;
    for (QString& w : words) {
        if (!w.isEmpty() && m_faces.contains(w)) {
            w = m_code;
            changed = true;
        }
    }
    return changed ? words.join(QLatin1Char(' ')) : text;
}

ChatReplacer::ChatReplacer(QObject* parent)
    : QObject(parent)
{
    // Rule 2 begins with faces in Cyrillic о (U+043E) and О (U+041E); rule 9 ends with
    // Cyrillic Х (U+0425) and х (U+0445).
    m_rules = {
        {{"XD", ":-D", ":D", "=D", ":^D"}, "*rofl*"},
        {{QStringLiteral("0_\u043E"), "0_0", QStringLiteral("\u043E_0"), QStringLiteral("\u041E_\u043E"),
          QStringLiteral("\u041E_\u041E"), QStringLiteral("\u043E_\u041E"), "0_o", "o_0", "O_o", "O_O", "o_O", "=-O", ":-o"},
         "*shok*"},
        {{":-)", ":^)", ":)", "=)", "=-)"}, "*smile*"},
        {{"=(", ":-(", ":("}, "*sad*"},
        {{";-)", ";)"}, "*wink*"},
        {{":''("}, "*cray*"},
        {{">:o", ">:O"}, "*diablo*"},
        {{":-P", ":P", ":-p", ":p"}, "*blum1*"},
        {{":-X", ":-x", QStringLiteral(":-\u0425"), QStringLiteral(":-\u0445")}, "*secret*"},
        {{":-{}", ":{}"}, "*kiss*"},
        {{"@="}, "*give_rose*"},
    };
}

QString ChatReplacer::replace(const QString& text) const
{
    QString out = text;
    for (const ChatReplace& rule : m_rules)
        out = rule.replace(out);
    return out;
}
