// Every text key the client's code names exists, with a text, in the joined bundle "base" of
// both languages. The sources under src/ are scanned for the helpers that take a key; a key
// that only exists at run time cannot be read from the code, so each such call site is listed
// in kDynamic with the reason and, where the keys sit in a table of the same file, a pattern
// that reads them from there.

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <iterator>

namespace {

// A helper that takes a text key as its argument number `arg`.
struct KeyHelper
{
    // Must end with the opening parenthesis, since scan takes the last character of the match as
    // the place where the arguments start. It is matched against Lexed::code, so a call written in
    // a comment or a string is not found.
    const char* call; // pattern of the call up to its opening parenthesis
    // Counted from 0: openPage(url, title) has its key at 1. A call with fewer arguments than this
    // is passed over.
    int arg;
};
const KeyHelper kHelpers[] = {
    {R"(\bStr::getBase\s*\()", 0}, // C++
    {R"(\bStr\s*\.\s*getBase\s*\()", 0}, // QML, the Str singleton of ZT.Utils
    {R"(\bSharedPopups::system\s*\()", 0}, // the system popup with the text of a key
    {R"(\bsetTitleState\s*\()", 0}, // the connect screen's title
    {R"(\bopenPage\s*\()", 1}, // the web stage's title
    {R"(\bsetNotice\s*\()", 0}, // the line a broadcast kind's box shows over its stage
};

// A call site whose key is computed. `argument` is the argument as written (spaces
// squeezed); `feeds`, when set, reads the keys that reach it from the same file (group 1).
struct DynamicSite
{
    // The path under the source root with its "src/" part, compared exactly with the path of the
    // scanned file.
    const char* file;
    // Compared exactly with the argument after runs of white space became one space. Breaking the
    // line at an existing space changes nothing, but adding a space where there was none makes the
    // entry miss its site.
    const char* argument;
    const char* reason;
    // Runs over the file with comments blanked and strings kept. The keys it finds are looked up
    // in the bundles like literal ones, and a pattern that finds none is reported. With nullptr
    // the site is accepted and no key is read for it.
    const char* feeds;
};
// One entry covers all sites in its file with the same argument. An entry that matches no site is
// reported, so it has to go when its call goes; a second entry with the same file and argument
// would be reported too, as the first one takes the match. As an example of a pattern, \{\d+,
// "([a-z_]+)"\} reads the key some_text from a table row {5, "some_text"}.
const DynamicSite kDynamic[] = {
    {"src/payment/recpopups.cpp", "QString::fromLatin1(a.key)", "the black market's answer tables name their texts",
     R"re(Outcome::Text, "([a-z_]+)")re"},
    {"src/payment/recutils.cpp", "QString::fromLatin1(r->key)", "the praise answers' table names its texts",
     R"re(\{\d+, "([a-z_]+)"\})re"},
    {"src/pet/petmenu.cpp", "key", "the work calls' refusal tables name their texts", R"re(\{\d+, "([a-z_]+)"\})re"},
    {"src/utils/strqml.cpp", "key", "the Str singleton passes the key of QML on; QML calls are checked", nullptr},
    {"src/core/sharedpopups.cpp", "key", "SharedPopups::system passes its key on; its callers are checked", nullptr},
    {"src/app/layout/ztlayoutconnect.cpp", "m_titleKey",
     "the connect screen reads the key setTitleState gave it; setTitleState's callers are checked", nullptr},
    {"src/app/webstage/webstagepanel.cpp", "titleKey", "openPage passes its title key on; its callers are checked", nullptr},
    {"src/layout/chat/chatcallbacks.cpp", "key", "the clear-chat line chosen by the owner's sex",
     R"re(QStringLiteral\("((?:fe)?male_user_clear_chat)"\))re"},
    {"src/utils/timeutils.cpp", "QLatin1String(months[d.month() - 1])", "the month names of the table beside it",
     R"re("(of_[a-z]+)")re"},
    {"src/app/layout/ZTLayout.qml", "keys[name]", "the slot captions of the table in caption()",
     R"re("\w+"\s*:\s*"(layout_\w+)")re"},
    {"src/game/gamecallbacks.cpp", "key", "cityLine takes the key of each cities line from its callers",
     R"re(QStringLiteral\("(city_game_\w+)"\))re"},
    {"src/game/popupgames.cpp", "key", "the rules text of the kind, chosen beside it",
     R"re(QStringLiteral\("(game_\w+_description)"\))re"},
    {"src/game/popupgames.cpp", "titleKey", "the row titles of the table beside it", R"re("(game_title_\w+)")re"},
    {"src/broadcast-kinds/kindbox.cpp", "keyOrText", "setNotice passes its key on; its callers are checked", nullptr},
    {"src/social/guestcameras.cpp", "key", "the guest-camera answers' texts of the two code tables beside it",
     R"re(\{\d+, QStringLiteral\("(\w+)"\)\})re"},
    // The card keys come from the fixed kind and level tables; test_achievements checks each.
    {"src/layout/Achievements/achievements.cpp", "QStringLiteral(\"wt_\") + state.mid(4)", "weekly-top titles", nullptr},
    {"src/layout/Achievements/achievements.cpp", "QStringLiteral(\"ach_lvl\") + QString::number(lvl)", "level title", nullptr},
    {"src/layout/Achievements/achievements.cpp", "QStringLiteral(\"ach_\") + state + QString::number(lvl)",
     "kind and divider titles", nullptr},
    {"src/layout/Achievements/achievements.cpp", "state + QStringLiteral(\"_descr\")", "weekly-top texts", nullptr},
    {"src/layout/Achievements/achievements.cpp",
     "(inProgress ? QStringLiteral(\"need_\") : QStringLiteral(\"achiev_\")) + state", "kind texts", nullptr},
    {"src/broadcast-kinds/channelboxes.cpp", "kNotFound", "the box's notice named once at the top of the file",
     R"re(kNotFound = QStringLiteral\("(\w+)"\))re"},
    {"src/broadcast-kinds/channelboxes.cpp", "kNoAnswer", "the box's notice named once at the top of the file",
     R"re(kNoAnswer = QStringLiteral\("(\w+)"\))re"},
    {"src/broadcast-kinds/titlepopups.cpp", "QStringLiteral(\"co\") + QString::number(code)",
     "the country name by the user's country code (co<code>)", nullptr},
    {"src/layout/user/usercard.cpp", "QString::fromLatin1(c.titleKey)", "the card's table names its rows' captions",
     R"re("(card_[a-z0-9_]+)")re"},
    {"src/layout/user/PageEditSocialLinks.qml", "line.modelData[1]", "the links page's rows name their labels",
     R"re("(links_[a-z]+)")re"},
    {"src/layout/user/userpopups.cpp", "QStringLiteral(\"co\") + QString::number(m_user->country())",
     "the country name by the user's country code (co<code>)", nullptr},
    {"src/layout/user/userpopups.cpp", "QStringLiteral(\"co\") + QString::number(user->country())",
     "the country name by the user's country code (co<code>)", nullptr},
    {"src/layout/user/cityselect.cpp", "key",
     "a country's name by its numeric code (co<code>); a country without one is not offered", nullptr},
    {"src/broadcast-kinds/ControlPanelView.qml", "tile.modelData.key", "the kind tiles of the panel's model",
     R"re(\bkey\s*:\s*"(kind_\w+)")re"},
    {"src/broadcast-kinds/ControlPanelView.qml", "modelData.key", "the links of the panel's model",
     R"re(\bkey\s*:\s*"(link_\w+)")re"},
    {"src/broadcast-kinds/PopUpStartGDBroadcastTutorial.qml", "modelData", "the help lines of the repeater's model",
     R"re("(studio_help_\d+)")re"},
    {"src/present/ztpresenttable.cpp", "id", "a present kind's or a flag's title, by the id table beside it",
     R"re("(present_[a-z0-9_]+)")re"},
    {"src/present/ztpresenttable.cpp", "key", "the kinds' titles again after a language change, by their ids", nullptr},
    {"src/pet/pettable.cpp", "key", "the two pet kinds' titles, by the kinds made beside it",
     R"re(add\(PetModel::[A-Z]+, \d+, QStringLiteral\("([a-z_]+)"\)\))re"},
    {"src/pet/pettable.cpp", "slot->titleResKey()", "the pet kinds' titles again after a language change", nullptr},
    {"src/pet/petslayer.cpp", "key", "whom a pet loves or hates, by the two keys beside it",
     R"re(named\(QStringLiteral\("([a-z_]+)"\))re"},
    {"src/layout/user/meuserinfo.cpp", "QString::fromLatin1(kTitles.value(i->name()))",
     "the own profile's bar captions of the table beside it", R"re("(me_info_[a-z_]+)")re"},
    {"src/log/moneylog.cpp", "QString::fromLatin1(a.key)", "the money log's action table names its texts",
     R"re(\{"\d+", "[^"]*", "([a-z_]+)", (?:true|false)\})re"},
    {"src/log/moneylog.cpp", "code", "an action code outside the table is read as a key, else shown as it is", nullptr},
    {"src/effects/effectstable.cpp", "baseTitleResKey",
     "an enchantment kind's five keys, made from the kind words of its table", nullptr},
    {"src/effects/effectstable.cpp", "rodTitleResKey",
     "an enchantment kind's five keys, made from the kind words of its table", nullptr},
    {"src/effects/effectstable.cpp", "titleResKey",
     "an enchantment kind's five keys, made from the kind words of its table", nullptr},
    {"src/effects/effectstable.cpp", "descrResKey",
     "an enchantment kind's five keys, made from the kind words of its table", nullptr},
    {"src/effects/effectstable.cpp", "templateResKey",
     "an enchantment kind's five keys, made from the kind words of its table", nullptr},
    {"src/effects/effectcallbacks.cpp", "QStringLiteral(\"effect_\") + effect",
     "a video effect's line, by the effect's name", nullptr},
    {"src/effects/PopUpVideoEffects.qml", "\"effect_name_\" + modelData",
     "a video effect's tile caption, by the effect's name", nullptr},
    {"src/layout/queen/tops.cpp", "QStringLiteral(\"achiev_\") + kind", "a weekly top's value text, by its kind", nullptr},
    {"src/layout/queen/RatingUsersView.qml", "\"wt_\" + modelData", "a weekly top's title, by its kind", nullptr},
    {"src/layout/queen/RatingUsersView.qml", "\"wt_descr_\" + modelData", "a weekly top's description, by its kind", nullptr},
};

// One mention of a key. A key named in two places gives two of these, so a missing text is
// reported with both places.
struct Use
{
    QString key;
    QString where; // file:line
};

// The source with comments blanked (line breaks kept) and, in `code`, every string literal's
// text replaced by dots, so that brackets and commas can be counted; the texts by the offset
// of their opening quote.
struct Lexed
{
    // Both strings keep the length of the source, so an offset found in one holds in the other, in
    // the source and in `literals`. scan relies on this: it finds calls and arguments here and
    // cuts the written argument from withLiterals.
    QString code;
    QString withLiterals;
    // Sorted by offset, which lets scan pick the literals inside an argument with lowerBound.
    QMap<qsizetype, QString> literals;
};

// Walks the source once. At each position it takes a whole comment, raw string or quoted literal,
// or else one plain character, so a quote inside a comment and a comment sign inside a string have
// no effect. Characters are replaced one for one and none is added or removed, which keeps the
// offsets equal.
Lexed lex(const QString& src, bool qml)
{
    Lexed out;
    out.code = src;
    out.withLiterals = src;
    const qsizetype n = src.size();
    auto blank = [&](QString& s, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < n; ++i)
            if (s[i] != QLatin1Char('\n'))
                s[i] = QLatin1Char(' ');
    };
    // Tells whether the character at i can belong to a name or number. The start of the file,
    // where i - 1 is -1, counts as no.
    auto identChar = [&](qsizetype i) { return i >= 0 && (src[i].isLetterOrNumber() || src[i] == QLatin1Char('_')); };
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = src[i];
        const QChar next = i + 1 < n ? src[i + 1] : QChar();
        if (ch == QLatin1Char('/') && (next == QLatin1Char('/') || next == QLatin1Char('*'))) {
            qsizetype end = next == QLatin1Char('/') ? src.indexOf(QLatin1Char('\n'), i)
                                                     : src.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : (next == QLatin1Char('*') ? end + 2 : end);
            blank(out.code, i, end);
            blank(out.withLiterals, i, end);
            i = end;
        } else if (!qml && ch == QLatin1Char('R') && next == QLatin1Char('"') && !identChar(i - 1)) {
            const qsizetype open = src.indexOf(QLatin1Char('('), i + 2);
            if (open < 0)
                break;
            // The closing sequence is built from the text between the quote and the parenthesis.
            // For R"X(a "b")X" at offset 0, open is 3, the text between is "X" and the sequence is
            // )X", so the quotes around b do not end the string.
            const QString delim = QLatin1Char(')') + src.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype close = src.indexOf(delim, open);
            const qsizetype stop = close < 0 ? n : close + delim.size();
            // Filed under the offset of the quote, not of the R, as for an ordinary literal. The
            // text goes in as it stands, since a raw string has no escapes.
            out.literals.insert(i + 1, src.mid(open + 1, (close < 0 ? n : close) - open - 1));
            // Blanks the R, the delimiters and the text, then puts a quote at each end, so that
            // `code` still shows a string there but no brackets or commas from inside it.
            blank(out.code, i, stop);
            out.code[i + 1] = QLatin1Char('"');
            out.code[stop - 1] = QLatin1Char('"');
            i = stop;
        } else if (ch == QLatin1Char('"') || (qml && (ch == QLatin1Char('\'') || ch == QLatin1Char('`')))
                   || (ch == QLatin1Char('\'') && !identChar(i - 1))) { // 1'000 is a number
            QString text;
            qsizetype j = i + 1;
            // A backslash is dropped and the character after it taken as it is, so \" adds a quote
            // to the text and does not end the literal. A line break ends the literal as well.
            for (; j < n && src[j] != ch && src[j] != QLatin1Char('\n'); ++j)
                text += src[j] == QLatin1Char('\\') && j + 1 < n ? src[++j] : src[j];
            // In C++ single quotes hold a character, which is no text key, so it is not recorded.
            // It is still masked below, because '(' or '"' would otherwise upset the counting.
            if (ch != QLatin1Char('\'') || qml)
                out.literals.insert(i, text);
            // Masks the text as written, backslashes included: "two" becomes "..." and \" becomes
            // two dots.
            for (qsizetype k = i + 1; k < j; ++k)
                out.code[k] = QLatin1Char('.');
            // Whatever quote the source used, `code` shows a double one, so later patterns need to
            // know one form only.
            out.code[i] = QLatin1Char('"');
            if (j < n)
                out.code[j] = QLatin1Char('"');
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The arguments of the call whose "(" is at `open`, as [from, to) ranges of the code.
QList<std::pair<qsizetype, qsizetype>> arguments(const QString& code, qsizetype open)
{
    // Expects `code` with its strings masked, as brackets and commas inside them would be counted.
    // The depth is 1 within the call itself, so only commas at that depth separate arguments. For
    // "(a, f(b, c))" with open at 0 the result is [1, 2) and [3, 11); the comma at 7 has depth 2
    // and splits nothing.
    QList<std::pair<qsizetype, qsizetype>> args;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == QLatin1Char('(') || ch == QLatin1Char('[') || ch == QLatin1Char('{')) {
            ++depth;
        } else if (ch == QLatin1Char(')') || ch == QLatin1Char(']') || ch == QLatin1Char('}')) {
            if (--depth == 0) {
                // An empty pair of parentheses gives one empty range, not an empty list. scan then
                // sees an empty argument and skips it.
                args.append({start, i});
                return args;
            }
        } else if (ch == QLatin1Char(',') && depth == 1) {
            args.append({start, i});
            start = i + 1;
        }
    }
    // The brackets never closed before the end of the file. With no arguments returned, scan
    // passes the call over.
    return {};
}

// Brings an argument written over several lines into the one-line form that kDynamic uses. Blanked
// comments are spaces by now, so they shrink away as well.
QString squeezed(QString s)
{
    return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// What one file gives: the keys named with literals, and the call sites whose key is
// computed (file:line, then the argument as written).
struct Scan
{
    QList<Use> uses;
    QList<std::pair<QString, QString>> computed;
};

// Finds the calls of each helper and sorts their key argument into one of three: nothing to check,
// literal keys, or computed. The name in `rel` decides by its ending whether the source is read as
// QML or C++, and it becomes the first part of each reported place.
Scan scan(const QString& rel, const QString& src)
{
    Scan out;
    const Lexed lx = lex(src, rel.endsWith(QLatin1String(".qml")));
    // Counts the line breaks before the offset. An argument's range starts right after the
    // parenthesis or comma, so a key written on the next line is reported at the line of that
    // sign.
    auto lineOf = [&](qsizetype at) {
        return rel + QLatin1Char(':') + QString::number(src.left(at).count(QLatin1Char('\n')) + 1);
    };
    // The helper's own parameter, in its declaration or definition.
    static const QRegularExpression declaration(QStringLiteral(R"(^(const )?[\w:<>]+ ?[&*]* ?\w+( ?=.*)?$)"));
    // Matches a string class around one masked literal, which is why the text between the quotes
    // may be dots only. Group 2 is the bare literal that takes its place.
    static const QRegularExpression wrapper(QStringLiteral(
        R"(\b(QStringLiteral|QLatin1String|QLatin1StringView|QString|QString::fromLatin1|QString::fromUtf8)\s*\(\s*("\.*")\s*\))"));
    // The signs of a key put together at run time: a plus, an index or .arg(. They are looked for
    // in masked code, so a plus or bracket in a literal's own text does not count.
    static const QRegularExpression joined(QStringLiteral(R"(\+|\[|\.\s*arg\s*\()"));
    // Results come helper by helper, in the order of kHelpers, and only within one helper in the
    // order of the source. The expected lists of the scanner test depend on this.
    for (const KeyHelper& h : kHelpers) {
        QRegularExpressionMatchIterator it = QRegularExpression(QString::fromLatin1(h.call)).globalMatch(lx.code);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // The last character of the match is the opening parenthesis. A call nested in
            // another's arguments is found by a match of its own.
            const auto args = arguments(lx.code, m.capturedEnd() - 1);
            if (args.size() <= h.arg)
                continue;
            const auto [from, to] = args[h.arg];
            const QString arg = squeezed(lx.code.mid(from, to - from));
            const QString written = squeezed(lx.withLiterals.mid(from, to - from));
            QStringList keys;
            // Takes the literals whose opening quote lies within this argument only; those in the
            // call's other arguments are left out.
            for (auto l = lx.literals.lowerBound(from); l != lx.literals.end() && l.key() < to; ++l)
                keys << l.value();
            if (keys.isEmpty()) {
                // The space is required because the pattern alone would also accept a lone
                // variable: it can split `key` into "ke" and "y". With the space, `const QString&
                // key` is skipped as a parameter while `key` is recorded as computed.
                if (arg.isEmpty() || arg == QLatin1String("{}") || arg == QLatin1String("QString()")
                    || (arg.contains(QLatin1Char(' ')) && declaration.match(arg).hasMatch()))
                    continue; // no key, or the helper's own parameter
                out.computed.append({lineOf(from), written});
                continue;
            }
            // Literals chosen between (a ? "x" : "y") are keys; a literal joined with more is not.
            if (QString(arg).replace(wrapper, QStringLiteral("\\2")).contains(joined)) {
                // For example, QStringLiteral("pre_") + id is masked to QStringLiteral("....") +
                // id and reduced to "...." + id. The plus makes it computed, and it is recorded as
                // written, with "pre_" readable, so that it can be compared with kDynamic.
                out.computed.append({lineOf(from), written});
                continue;
            }
            for (const QString& k : std::as_const(keys))
                out.uses.append({k, lineOf(from)});
        }
    }
    return out;
}

// On failure sets *error and returns an empty map. On success *error is left alone, so the caller
// has to pass an empty string to tell the two apart, and the pointer must not be null.
QMap<QString, QString> loadBundle(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + f.errorString();
        return {};
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // Refuses broken JSON and also valid JSON whose top level is an array, since keys can only be
    // looked up in an object.
    if (!doc.isObject()) {
        *error = path + QStringLiteral(": ") + pe.errorString();
        return {};
    }
    QMap<QString, QString> out;
    const QJsonObject o = doc.object();
    // A value that is not a string turns into an empty text here and is later reported as missing.
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

} // namespace

// The first test pins down what the scanner reads from small samples; the second trusts it with
// the whole source tree and compares the result with the bundles. When the client starts to write
// calls in a new form, a sample of it belongs in the first.
class TestTextKeys : public QObject
{
    Q_OBJECT

private slots:
    // The scanner itself, on the forms the client writes.
    void readsKeysFromTheCode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("keys");
        // Each entry is the place and the argument with a space between, such as "a.cpp:1 key".
        QTest::addColumn<QStringList>("computed");
        QTest::newRow("literal") << "a.cpp"
                                 << R"(x = Str::getBase(QStringLiteral("one"), {n});)" << QStringList{"one"}
                                 << QStringList{};
        QTest::newRow("lines and latin1") << "a.cpp"
                                          << "f();\nStr::getBase(\n  QLatin1String(\"two\"));\nStr::getBase(\"three\");"
                                          << QStringList{"two", "three"} << QStringList{};
        QTest::newRow("chosen") << "a.cpp"
                                << R"(Str::getBase(sex ? QStringLiteral("Woman") : QStringLiteral("Man")))"
                                << QStringList{"Woman", "Man"} << QStringList{};
        // Covers single quotes, a call nested in the argument list of another, and a choice
        // between two literals. "four" and "five" come from separate matches.
        QTest::newRow("qml") << "A.qml"
                             << R"(text: Str.getBase('four', [Str.getBase("five")]); t: Str.getBase(a ? "x" : "y"))"
                             << QStringList{"four", "five", "x", "y"} << QStringList{};
        // The quote in '"' must not open a string and the mark in 1'000 must not open a character;
        // either would hide the call for "six" that follows on the same line.
        QTest::newRow("comments and strings")
            << "a.cpp"
            << "// Str::getBase(\"no\")\n/* Str::getBase(QStringLiteral(\"no\")) */\n"
               "s = \"Str::getBase(\\\"no\\\")\"; c = '\"'; n = 1'000; Str::getBase(QStringLiteral(\"six\"));"
            << QStringList{"six"} << QStringList{};
        QTest::newRow("raw string") << "a.cpp"
                                    << "s = R\"X(Str::getBase(\"no\"))X\"; Str::getBase(QStringLiteral(\"seven\"));"
                                    << QStringList{"seven"} << QStringList{};
        // The last call passes {} for its title, which means no key, so it appears neither among
        // the keys nor among the computed sites.
        QTest::newRow("helpers") << "a.cpp"
                                 << R"(SharedPopups::system(QStringLiteral("p")); setTitleState(QStringLiteral("t"));
                                       openPage(url, QStringLiteral("w"), false); openPage(url, {}, true);)"
                                 << QStringList{"p", "t", "w"} << QStringList{};
        QTest::newRow("declarations") << "a.cpp"
                                      << "QString Str::getBase(const QString& key, const QVariantList& args)\n"
                                         "void ZT::setTitleState(const QString& titleKey) {}"
                                      << QStringList{} << QStringList{};
        // The second expected entry has its literal unmasked, as kDynamic entries are written.
        QTest::newRow("computed") << "a.cpp"
                                  << R"(Str::getBase(key); Str::getBase(QStringLiteral("pre_") + id); Str::getBase(names[i]))"
                                  << QStringList{}
                                  << QStringList{"a.cpp:1 key", R"(a.cpp:1 QStringLiteral("pre_") + id)", "a.cpp:1 names[i]"};
    }
    void readsKeysFromTheCode()
    {
        QFETCH(QString, file);
        QFETCH(QString, source);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, computed);
        const Scan s = scan(file, source);
        QStringList got;
        for (const Use& u : s.uses)
            got << u.key;
        QCOMPARE(got, keys);
        QStringList sites;
        for (const auto& [where, arg] : s.computed)
            sites << where + QLatin1Char(' ') + arg;
        QCOMPARE(sites, computed);
    }

    void everyKeyHasATextInBothLanguages()
    {
        const QString root = QStringLiteral(ZT_SOURCE_DIR);
        QMap<QString, QString> sources; // path under the root -> text
        QDirIterator it(root + QStringLiteral("/src"),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
            // Cuts the root and the slash after it: with root "/r", "/r/src/a.cpp" becomes
            // "src/a.cpp". The root must therefore not end in a slash.
            sources.insert(path.mid(root.size() + 1), QString::fromUtf8(f.readAll()));
        }
        // Without a lower bound, a wrong root would find no files and the search for missing texts
        // would have nothing to look at.
        QVERIFY(sources.size() > 50);

        QList<Use> uses;
        QStringList problems;
        // The kDynamic entries that matched a site, by index; the loop after the scan reports the
        // others.
        QSet<int> seen;
        for (auto s = sources.cbegin(); s != sources.cend(); ++s) {
            const Scan r = scan(s.key(), s.value());
            uses += r.uses;
            for (const auto& [where, arg] : r.computed) {
                // Stays -1 when no entry fits; the loop ends at the first that does. An unlisted
                // site is noted as a problem and the scan goes on.
                int known = -1;
                for (int i = 0; i < int(std::size(kDynamic)) && known < 0; ++i)
                    if (s.key() == QLatin1String(kDynamic[i].file) && arg == QLatin1String(kDynamic[i].argument))
                        known = i;
                if (known >= 0)
                    seen.insert(known);
                else
                    problems << QStringLiteral("%1: the key \"%2\" is computed: name it with a literal, or list the "
                                               "site in kDynamic with the reason")
                                    .arg(where, arg);
            }
        }
        // Runs only after all files are scanned, since until then an entry without a site may just
        // not have been reached.
        for (int i = 0; i < int(std::size(kDynamic)); ++i) {
            const DynamicSite& d = kDynamic[i];
            const QString file = QString::fromLatin1(d.file);
            if (!seen.contains(i)) {
                problems << QStringLiteral("kDynamic: %1 has no call site \"%2\" any more").arg(file, d.argument);
                continue;
            }
            if (!d.feeds)
                continue;
            const QString src = sources.value(file);
            // Rows that are commented out are blank here and give no keys. The offsets still fit
            // `src`, from which the line number below is counted.
            const QString text = lex(src, file.endsWith(QLatin1String(".qml"))).withLiterals;
            QRegularExpressionMatchIterator m = QRegularExpression(QString::fromLatin1(d.feeds)).globalMatch(text);
            if (!m.hasNext())
                problems << QStringLiteral("kDynamic: %1 has no keys for \"%2\" any more").arg(file, d.argument);
            while (m.hasNext()) {
                const QRegularExpressionMatch k = m.next();
                uses.append({k.captured(1), file + QLatin1Char(':')
                                                + QString::number(src.left(k.capturedStart()).count(QLatin1Char('\n')) + 1)});
            }
        }
        // Guards against a scanner that finds next to nothing, which would otherwise leave few
        // keys to fail on.
        QVERIFY(uses.size() > 50);

        // The environment variable, when set and not empty, takes precedence over the assets of
        // the build folder.
        QString dir = qEnvironmentVariable("ZT_ASSETS_DIR");
        if (dir.isEmpty())
            dir = QStringLiteral(ZT_BUILD_DIR "/assets");
        QMap<QString, QMap<QString, QString>> bundles;
        for (const char* lang : {"en", "ru"}) {
            QString error;
            const QString path = dir + QStringLiteral("/base/") + QLatin1String(lang) + QStringLiteral(".json");
            bundles.insert(QLatin1String(lang), loadBundle(path, &error));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        QMap<QString, QStringList> missing; // key -> "where (languages)"
        // A key that is absent and a key with an empty text both read as empty and count as
        // missing. The languages come in sorted order, so a key missing from both is noted as
        // "src/a.cpp:12 (en, ru)".
        for (const Use& u : std::as_const(uses)) {
            QStringList langs;
            for (auto b = bundles.cbegin(); b != bundles.cend(); ++b)
                if (b.value().value(u.key).isEmpty())
                    langs << b.key();
            if (!langs.isEmpty())
                missing[u.key] << u.where + QStringLiteral(" (") + langs.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        for (auto m = missing.cbegin(); m != missing.cend(); ++m)
            problems << QStringLiteral("\"%1\" has no text: %2").arg(m.key(), m.value().join(QStringLiteral("; ")));
        // Everything collected goes into one failure message, so a single run shows all stale
        // entries, unlisted sites and missing texts.
        QVERIFY2(problems.isEmpty(), qPrintable(QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestTextKeys)
#include "test_text_keys.moc"
