#pragma once

#include <QString>
#include <QStringList>

// Entry rules the branch and store dialogs share: the business or resident
// number field, the number fields, and how their values go into SQL.
namespace organisation {

// Field 3 as it is left: a valid resident number typed as 13 digits gets its
// dash after the sixth (typed otherwise it stays as typed); a valid business
// number becomes "###-##-#####"; an empty text stays empty. Anything else is
// not valid and comes back unchanged.
struct ComNoEntry {
    bool valid = true;
    QString text;
};
ComNoEntry NormaliseComNo(const QString &sTyped);

// The value a number field shows ("1,234.5"): separators dropped, read as
// far as it is a number; an erased field reads 0.
double FieldNumber(const QString &sShown);
// The whole number a field stands for, rounded half away from zero.
qint64 FieldWholeNumber(const QString &sShown);

} // namespace organisation
