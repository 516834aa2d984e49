#pragma once

#include <QObject>
#include <QString>
#include <functional>

class SmartTextFormat;

// A clickable value of a template: a line of text built from a template (SmartText::addSmartText)
// shows it as a link where the template names its key, with an icon glyph before it when it
// has one. Its format is the link's colour (linkFormat when none is set).
//
//   values["link"] = QVariant::fromValue<QObject*>(new LinkModel(Str::getBase("to_read"), open, u"\ue81c", line));
class LinkModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed)
public:
    LinkModel(const QString& text, std::function<void()> onClick, const QString& icon = {}, QObject* parent = nullptr)
        : QObject(parent)
        , m_text(text)
        , m_icon(icon)
        , m_onClick(std::move(onClick))
    {}

    QString text() const { return m_text; }
    void setText(const QString& t)
    {
        if (t == m_text)
            return;
        m_text = t;
        emit changed();
    }
    QString icon() const { return m_icon; }
    void setIcon(const QString& i)
    {
        if (i == m_icon)
            return;
        m_icon = i;
        emit changed();
    }
    const SmartTextFormat* format() const { return m_format; }
    void setFormat(const SmartTextFormat* f)
    {
        if (f == m_format)
            return;
        m_format = f;
        emit changed();
    }
    const std::function<void()>& onClick() const { return m_onClick; }

    Q_INVOKABLE void click()
    {
        if (m_onClick)
            m_onClick();
    }

signals:
    void changed();

private:
    QString m_text;
    QString m_icon;
    const SmartTextFormat* m_format = nullptr;
    std::function<void()> m_onClick;
};
