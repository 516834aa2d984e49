#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about pets. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class PetCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void addPet(const QVariant&) {}
    Q_INVOKABLE void appendPet(const QVariant&) {}
    Q_INVOKABLE void onUpdatePet(const QVariant&) {}
    Q_INVOKABLE void unAppendPet(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void removePet(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void onFeedPet(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                               const QVariant&, const QVariant&)
    {}
    Q_INVOKABLE void petBeaten(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
};
