#include "frontend/services/QtFilePicker.h"

#include "engine/log/Log.h"
#include "frontend/services/HiddenExtensionFilter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMetaObject>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace tarvisk::frontend {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// "KML (*.kml *.kmz)": the form QFileDialog reads its patterns from.
QString NameFilter(const engine::FileFilter& filter) {
    QStringList patterns;
    for (const std::string& extension : filter.extensions) {
        QString pattern = Text(extension);
        if (!pattern.startsWith(QLatin1Char('.'))) pattern.prepend(QLatin1Char('.'));
        patterns.append(QLatin1Char('*') + pattern);
    }
    if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
    return Text(filter.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool HasExtension(const engine::FileFilter& filter, const std::string& extension) {
    const QString wanted = Text(extension);
    return std::any_of(filter.extensions.begin(), filter.extensions.end(), [&](const std::string& candidate) {
        return Text(candidate).compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

void Configure(QFileDialog& dialog, bool saving, const engine::FileDialogOptions& options) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile
                              : options.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);

    QStringList filters;
    for (const engine::FileFilter& filter : options.filters) filters.append(NameFilter(filter));
    if (options.showAllFilesFilter) filters.append(QStringLiteral("All files (*)"));
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    std::string suffix;
    for (std::size_t i = 0; i < options.filters.size(); ++i) {
        if (!options.defaultFilter.empty() && HasExtension(options.filters[i], options.defaultFilter)) {
            dialog.selectNameFilter(filters[static_cast<qsizetype>(i)]);
            suffix = options.defaultFilter;
            break;
        }
    }
    if (suffix.empty() && !options.filters.empty() && !options.filters.front().extensions.empty())
        suffix = options.filters.front().extensions.front();

    if (!options.hiddenExtensions.empty()) {
        QStringList hidden;
        for (const std::string& extension : options.hiddenExtensions) hidden.append(Text(extension));
        dialog.setProxyModel(new HiddenExtensionFilter(hidden, &dialog));
    }
    if (!options.initialFolder.empty()) dialog.setDirectory(QFile::decodeName(options.initialFolder.c_str()));
    if (saving) {
        // A name typed without an extension gets the chosen filter's.
        QString defaultSuffix = Text(suffix);
        if (defaultSuffix.startsWith(QLatin1Char('.'))) defaultSuffix.remove(0, 1);
        if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
        if (!options.initialFileName.empty()) dialog.selectFile(Text(options.initialFileName));
    }
    if (!options.title.empty()) dialog.setWindowTitle(Text(options.title));
    if (!options.confirmButton.empty()) dialog.setLabelText(QFileDialog::Accept, Text(options.confirmButton));
}

// Keeps the dialog above the app's window although that window is not a widget.
void StayAboveAppWindow(QFileDialog& dialog) {
    dialog.winId();
    QWindow* own = dialog.windowHandle();
    if (!own) return;
    QWindow* app = QGuiApplication::focusWindow();
    if (!app || app == own) {
        app = nullptr;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window != own && window->isVisible() && window->type() == Qt::Window) {
                app = window;
                break;
            }
        }
    }
    if (app) own->setTransientParent(app);
}

}  // namespace

QtFilePicker::QtFilePicker() = default;

QtFilePicker::~QtFilePicker() {
    for (const QPointer<QFileDialog>& dialog : dialogs) {
        if (!dialog) continue;
        QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
        delete dialog.data();
    }
}

void QtFilePicker::ShowLoadDialog(const engine::FileDialogOptions& options, SuccessCallback onSuccess,
                                  CancelCallback onCancel) {
    Show(false, options, std::move(onSuccess), std::move(onCancel));
}

void QtFilePicker::ShowSaveDialog(const engine::FileDialogOptions& options, SuccessCallback onSuccess,
                                  CancelCallback onCancel) {
    Show(true, options, std::move(onSuccess), std::move(onCancel));
}

void QtFilePicker::Show(bool saving, const engine::FileDialogOptions& options, SuccessCallback onSuccess,
                        CancelCallback onCancel) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        engine::Log::Error("QtFilePicker: the file picker needs a QApplication");
        if (onCancel && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(onCancel), Qt::QueuedConnection);
        return;
    }
    std::erase_if(dialogs, [](const QPointer<QFileDialog>& dialog) { return dialog.isNull(); });

    auto* dialog = new QFileDialog();
    Configure(*dialog, saving, options);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, onSuccess = std::move(onSuccess), onCancel = std::move(onCancel)](int result) {
                         std::vector<std::string> paths;
                         if (result == QDialog::Accepted) {
                             for (const QString& path : dialog->selectedFiles())
                                 paths.push_back(QFile::encodeName(QDir::toNativeSeparators(path)).toStdString());
                         }
                         dialog->deleteLater();
                         if (!paths.empty()) {
                             if (onSuccess) onSuccess(paths);
                         } else if (onCancel) {
                             onCancel();
                         }
                     });
    dialogs.emplace_back(dialog);
    StayAboveAppWindow(*dialog);
    dialog->open();
}

}  // namespace tarvisk::frontend
