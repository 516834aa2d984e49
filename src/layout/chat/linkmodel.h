#pragma once

#include <QObject>
#include <QString>
#include <functional>

// A link that a chat line shows in place of its "%link%" placeholder.
class LinkModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
public:
    LinkModel(const QString& text, std::function<void()> onClick, const QString& icon = {}, QObject* parent = nullptr)
        : QObject(parent)
        , text(text)
        , icon(icon)
        , m_onClick(std::move(onClick))
    {}
    Q_INVOKABLE void click()
    {
        if (m_onClick)
            m_onClick();
    }
    QString text;
    QString icon;

private:
    std::function<void()> m_onClick;
};
