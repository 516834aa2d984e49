#pragma once

// A hook table is a struct of std::function entries through which a lower library asks the
// rest of the client for something; the composition root installs them. Each table names its
// entries once, next to its fields, and registers itself beside its statics, so a test can
// list every entry of every table and tell which ones nobody installed:
//
//   struct SocialHooks
//   {
//       std::function<void(ZTUser*)> showTips;
//       std::function<void(const QString&)> copyText;
//       ZT_HOOK_TABLE(SocialHooks, showTips, copyText)
//       static SocialHooks& get();
//   };
//   // in the .cpp that holds the table, with what get() holds before anything is installed:
//   ZT_REGISTER_HOOK_TABLE(SocialHooks, SocialHooks::get(), defaults())
//
// The list names every field of the struct, each once: a field added to the struct but not to
// the list, a name given twice or a name that is no field stops the build. An entry is unset
// while it is empty or still holds its default's own callable.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace HookTable {

struct Entry
{
    const char* name;
    bool set;
};

template<class Signature>
bool isSet(const std::function<Signature>& hook, const std::function<Signature>& byDefault)
{
    if (!hook)
        return false;
    return !byDefault || hook.target_type() != byDefault.target_type();
}

// "Table.entry" for each entry of `entries` that is unset.
QStringList unset(const QString& table, const QList<Entry>& entries);

// The registered tables: every entry as it stands now, by table name.
struct Table
{
    QString name;
    QList<Entry> entries;
};
using Reader = Table (*)();
bool add(Reader read); // true, for static initialisation
QList<Table> all();
// "Table.entry" of every unset entry of every registered table.
QStringList allUnset();

} // namespace HookTable

// Applies macro to each further argument, up to 64 of them.
#define ZT_HOOKS_PARENS ()
#define ZT_HOOKS_EXPAND(...) ZT_HOOKS_EXPAND3(ZT_HOOKS_EXPAND3(ZT_HOOKS_EXPAND3(ZT_HOOKS_EXPAND3(__VA_ARGS__))))
#define ZT_HOOKS_EXPAND3(...) ZT_HOOKS_EXPAND2(ZT_HOOKS_EXPAND2(ZT_HOOKS_EXPAND2(ZT_HOOKS_EXPAND2(__VA_ARGS__))))
#define ZT_HOOKS_EXPAND2(...) ZT_HOOKS_EXPAND1(ZT_HOOKS_EXPAND1(ZT_HOOKS_EXPAND1(ZT_HOOKS_EXPAND1(__VA_ARGS__))))
#define ZT_HOOKS_EXPAND1(...) __VA_ARGS__
#define ZT_HOOKS_FOR_EACH(macro, ...) __VA_OPT__(ZT_HOOKS_EXPAND(ZT_HOOKS_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ZT_HOOKS_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(ZT_HOOKS_FOR_EACH_AGAIN ZT_HOOKS_PARENS(macro, __VA_ARGS__))
#define ZT_HOOKS_FOR_EACH_AGAIN() ZT_HOOKS_FOR_EACH_STEP

#define ZT_HOOKS_ENTRY(field) ::HookTable::Entry{#field, ::HookTable::isSet(field, byDefault.field)},

// Inside the struct, after its fields: its type and every field's name.
#define ZT_HOOK_TABLE(Type, ...)                                                           \
    QList<::HookTable::Entry> hookEntries(const Type& byDefault) const                     \
    {                                                                                      \
        return {ZT_HOOKS_FOR_EACH(ZT_HOOKS_ENTRY, __VA_ARGS__)};                           \
    }                                                                                      \
    /* Binding every field by name compiles only when the list has them all, each once. */ \
    static void hookFieldsAllListed(const Type& table) { [[maybe_unused]] const auto& [__VA_ARGS__] = table; }

#define ZT_HOOKS_CAT2(a, b) a##b
#define ZT_HOOKS_CAT(a, b) ZT_HOOKS_CAT2(a, b)
// In the .cpp that holds the table: its name as the test reports it, the table as installed
// and its defaults.
#define ZT_REGISTER_HOOK_TABLE(Name, current, defaults)                                        \
    namespace {                                                                                \
    [[maybe_unused]] const bool ZT_HOOKS_CAT(zt_hook_table_, __LINE__) = ::HookTable::add([] { \
        return ::HookTable::Table{QStringLiteral(#Name), (current).hookEntries(defaults)};     \
    });                                                                                        \
    }
