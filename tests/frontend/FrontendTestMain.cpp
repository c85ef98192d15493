#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <QApplication>

// The services need a Qt application; a widgets one, for the file picker. The tests never use the
// user's display or session bus, so they behave the same on a desktop and on a headless machine.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvisk-tests-bus");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    tarvisk::engine::Log::SetConsoleEnabled(false);
    return RUN_ALL_TESTS();
}
