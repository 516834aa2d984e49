#include "letters/letters.h"

TVLetterModel* TVLetterModel::createFromGAE(const QVariantMap& letter, const QString& id)
{
    auto* l = new TVLetterModel;
    l->id = id;
    l->text = letter.value(QStringLiteral("text")).toString();
    return l;
}
