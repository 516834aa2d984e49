#pragma once

#include <QObject>
#include <QString>

// The ordered rewrite rules of typed emoticons into smile codes.
class ChatReplacer : public QObject
{
    Q_OBJECT
public:
    explicit ChatReplacer(QObject* parent = nullptr);

    QString replace(const QString& text) const;
};
