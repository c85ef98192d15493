#include "engine/log/Log.h"
#include "frontend/AppArguments.h"
#include "frontend/FrontendApp.h"

#include <QDir>
#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t quitSignalled = 0;

void OnQuitSignal(int) { quitSignalled = 1; }

}  // namespace

int main(int argc, char* argv[]) {
    using tarvisk::frontend::AppArguments;
    std::string error;
    const auto arguments = AppArguments::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!arguments) {
        std::fprintf(stderr, "tarvisk: %s\n%s", error.c_str(), AppArguments::usage);
        return 2;
    }
    if (arguments->help) {
        std::fputs(AppArguments::usage, stdout);
        return 0;
    }
    // Before any window: a scenario that cannot be read stops the app here, with the reason.
    auto scenario = arguments->LoadScenario(error);
    if (!scenario) {
        std::fprintf(stderr, "tarvisk: %s\n", error.c_str());
        return 2;
    }

    // Qt takes its own options out of what is left; anything it leaves is unknown.
    std::vector<std::string> qtArguments{argv[0]};
    qtArguments.insert(qtArguments.end(), arguments->others.begin(), arguments->others.end());
    std::vector<char*> qtArgv;
    for (std::string& a : qtArguments) qtArgv.push_back(a.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());

    tarvisk::frontend::FrontendApp::PrepareGraphics();
    QApplication application(qtArgc, qtArgv.data());
    if (qtArgc > 1) {
        std::fprintf(stderr, "tarvisk: unknown argument: %s\n%s", qtArgv[1], AppArguments::usage);
        return 2;
    }
    QGuiApplication::setOrganizationName(QStringLiteral("Tarvisk"));
    QGuiApplication::setApplicationName(QStringLiteral("tarvisk"));

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    std::unique_ptr<tarvisk::frontend::FrontendApp> app;
    try {
        app = std::make_unique<tarvisk::frontend::FrontendApp>(dataFolder.toStdString(),
                                                               tarvisk::frontend::AppHost::Ports{},
                                                               std::move(*scenario));
    } catch (const std::exception& e) {
        // The scenario was read but cannot be run (PROJ cannot place its origin, say), or no port is free.
        std::fprintf(stderr, "tarvisk: the simulated backend cannot run %s: %s\n",
                     arguments->scenarioPath.empty() ? "the built-in scenario"
                                                     : arguments->scenarioPath.string().c_str(),
                     e.what());
        return 1;
    }
    tarvisk::engine::Log::Info("Simulated backend: scenario " + (arguments->scenarioPath.empty()
                                                                     ? std::string("built in")
                                                                     : arguments->scenarioPath.string()));
    // Before the first frame, when the entry screen checks for an update.
    if (arguments->offerUpdate) app->Host().GetHostBridge().SetUpdateAvailable(true);
    if (!app->Load()) return 1;

    // A terminal's Ctrl+C or a session's end quits through the event loop, so the open work is saved.
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    QTimer quitWatch;
    QObject::connect(&quitWatch, &QTimer::timeout, &application, [] {
        if (quitSignalled) QCoreApplication::quit();
    });
    quitWatch.start(100);
    const int status = QApplication::exec();
    app.reset();
    return status;
}
