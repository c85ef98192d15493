#include "frontend/FrontendApp.h"

#include <QDir>
#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>

namespace {

volatile std::sig_atomic_t quitSignalled = 0;

void OnQuitSignal(int) { quitSignalled = 1; }

}  // namespace

int main(int argc, char* argv[]) {
    tarvisk::frontend::FrontendApp::PrepareGraphics();
    QApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tarvisk"));
    QGuiApplication::setApplicationName(QStringLiteral("tarvisk"));

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    tarvisk::frontend::FrontendApp app(dataFolder.toStdString());
    if (!app.Load()) return 1;

    // A terminal's Ctrl+C or a session's end quits through the event loop, so the open work is saved.
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    QTimer quitWatch;
    QObject::connect(&quitWatch, &QTimer::timeout, &application, [] {
        if (quitSignalled) QCoreApplication::quit();
    });
    quitWatch.start(100);
    return QApplication::exec();
}
