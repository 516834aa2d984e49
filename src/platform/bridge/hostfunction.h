#pragma once

#include <QMetaType>
#include <QVariant>
#include <functional>

// A function the client sets as a named member (dynamic property) of an in-process hosting
// client, which calls it with its arguments: property("logIn").value<HostFunction>()({sid}).
struct HostFunction
{
    std::function<QVariant(const QVariantList& args)> fn;
    QVariant operator()(const QVariantList& args = {}) const { return fn ? fn(args) : QVariant(); }
};
Q_DECLARE_METATYPE(HostFunction)
