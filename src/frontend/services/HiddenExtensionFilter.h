#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

namespace tarvisk::frontend {

// Hides the files whose names end in one of the given extensions (".tmp", any case) from a file
// dialog's list. Folders always stay, so the user can still move through them.
class HiddenExtensionFilter final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // Extensions with or without the dot; empty ones are ignored.
    explicit HiddenExtensionFilter(QStringList hidden, QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QStringList extensions;
};

}  // namespace tarvisk::frontend
