/*
 * Exposes Str to QML through one shared object and turns its change callback into revisionChanged,
 * so bindings that read revision are evaluated again.
 */
#include "utils/strqml.h"
#include "utils/str.h"

StrQml* StrQml::instance()
{
    static StrQml* s = [] {
        auto* o = new StrQml;
        // The listener is a plain function pointer, so the lambda can capture nothing and reaches
        // the object through instance().
        Str::setChangeListener([] { emit StrQml::instance()->revisionChanged(); });
        return o;
    }();
    return s;
}

StrQml* StrQml::create(QQmlEngine*, QJSEngine*)
{
    auto* s = instance();
    // Keeps the engine from deleting an object that C++ code shares through instance().
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

int StrQml::revision() const { return Str::revision(); }
QString StrQml::getBase(const QString& key, const QVariantList& args) const { return Str::getBase(key, args); }
QString StrQml::formNum(double n) const { return Str::formNum(n); }
