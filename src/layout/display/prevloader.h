#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Preview pictures by key with a cache: broadcast previews, or legion emblems.
class PrevLoader : public QObject
{
    Q_OBJECT
public:
    explicit PrevLoader(bool emblems, QObject* parent = nullptr);

    bool isEmblems() const { return m_emblems; }
    void updateCahe(const QString& key, const QByteArray& picture);

private:
    bool m_emblems;
};
