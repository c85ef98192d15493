/*
 * Prepares graphics before the QApplication is constructed, then runs the registered tests inside
 * it.
 */
#include "frontend/FrontendApp.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    tarvisk::frontend::FrontendApp::PrepareGraphics();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
