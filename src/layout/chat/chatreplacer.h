#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// One rewrite rule of typed emoticons: any of its faces becomes its smile code.
//
//   ChatReplace rule({":-)", ":)"}, "*smile*");
//   rule.replace("hi :) there");  // "hi *smile* there"
//   rule.replace("hi:)");         // unchanged: a face counts only as a word of its own
//
// A face is replaced only where it stands as a whole word: between plain spaces or at an end
// of the text. Inside a word, a link or a longer run of marks it stays as typed ("XDA",
// "http://a.b/:D"). Matching is exact and case-sensitive; the spacing of the text is kept.
class ChatReplace
{
public:
    ChatReplace(QStringList faces, QString code);

    QString replace(const QString& text) const;
    const QStringList& faces() const { return m_faces; }
    const QString& code() const { return m_code; }

private:
    QStringList m_faces;
    QString m_code;
};

// The ordered rewrite rules of typed emoticons into smile codes, applied before a text
// leaves the client (normal and private messages, shouts, the letter offered when a message
// was not delivered). The application holds one as `chatReplacer`.
//
//   app->chatReplacer->replace("XD :-P @=");  // "*rofl* *blum1* *give_rose*"
//
// The eleven rules run in their order, each on the result of the one before.
class ChatReplacer : public QObject
{
    Q_OBJECT
public:
    explicit ChatReplacer(QObject* parent = nullptr);

    Q_INVOKABLE QString replace(const QString& text) const;
    const QList<ChatReplace>& rules() const { return m_rules; }

private:
    QList<ChatReplace> m_rules;
};
