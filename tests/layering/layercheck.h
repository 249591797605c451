#pragma once

#include <QList>
#include <QString>

// The folders are the layers. The check reads every product source under a
// root (all .h/.cpp outside tests/, bench/ and build folders) and reports
// each include of another folder that the layer table does not allow, and
// each widget class declared outside a ui/ folder or controls/.
namespace layering {

struct Violation {
    QString file; // relative to the root
    int line = 0;
    QString rule;

    QString toString() const;
};

// The layer a product file belongs to: its top folder, except that
// common/ui is a layer of its own; "" for a file outside every layer.
QString layerOf(const QString &relativePath);

// The layers a file of this layer may include besides its own.
QStringList allowedIncludes(const QString &layer);

// Widget classes that may live outside ui/ today, by class name.
const QList<std::pair<QString, QString>> &widgetExceptions();

QList<Violation> check(const QString &root);

} // namespace layering
