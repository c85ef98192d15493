#include "frontend/services/HiddenExtensionFilter.h"

#include <QFileSystemModel>

namespace tarvisk::frontend {

HiddenExtensionFilter::HiddenExtensionFilter(QStringList hidden, QObject* parent) : QSortFilterProxyModel(parent) {
    for (QString extension : hidden) {
        if (extension.isEmpty() || extension == QLatin1String(".")) continue;  // would hide every file
        if (!extension.startsWith(QLatin1Char('.'))) extension.prepend(QLatin1Char('.'));
        extensions.append(extension);
    }
}

bool HiddenExtensionFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    QString name;
    if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
        if (files->isDir(index)) return true;
        name = files->fileName(index);
    } else {
        name = index.data(Qt::DisplayRole).toString();
    }
    for (const QString& extension : extensions) {
        if (name.endsWith(extension, Qt::CaseInsensitive)) return false;
    }
    return true;
}

}  // namespace tarvisk::frontend
