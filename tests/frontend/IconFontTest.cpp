/*
 * Checks that loading the icon font gives a usable family name, or an empty one and a logged
 * warning when the file is missing. The glyph tests load the installed font and look up each code
 * point the interface needs; they skip themselves where the font is not installed.
 */
#include "engine/log/LogCapture.h"
#include "frontend/FrontendApp.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>

namespace tarvisk::frontend {
namespace {

using engine::LogLevel;

TEST(IconFontTest, AMissingFontIsLoggedAndLeavesTheLetteredIcons) {
    // The capture has to exist before the load, or the warning would be missed.
    engine::LogCapture log;
    EXPECT_TRUE(FrontendApp::LoadIconFont(QStringLiteral("/nonexistent/MaterialIcons-Regular.ttf")).isEmpty());
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "icon font /nonexistent/MaterialIcons-Regular.ttf not found"));
}

TEST(IconFontTest, TheInstalledFontHasTheDeviceGlyphs) {
    const QString path = QString::fromUtf8(FrontendApp::iconFontPath);
    // GTEST_SKIP returns from the test, so nothing below runs without the font.
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "fonts-material-design-icons-iconfont is not installed";
    const QString family = FrontendApp::LoadIconFont(path);
    ASSERT_FALSE(family.isEmpty());
    // The braces matter: with parentheses this line would declare a function instead of a
    // variable.
    const QFontMetrics metrics{QFont(family)};
    // satellite_alt, 3d_rotation, 360, view_week, signal_cellular_alt and its 1 and 2 bars, navigation.
    for (char32_t glyph : {0xeb3au, 0xe84du, 0xe577u, 0xe8f3u, 0xe202u, 0xebdfu, 0xebe3u, 0xe55du})
        EXPECT_TRUE(metrics.inFontUcs4(glyph)) << std::hex << static_cast<unsigned>(glyph);
}

TEST(IconFontTest, TheInstalledFontHasTheFieldListMarks) {
    const QString path = QString::fromUtf8(FrontendApp::iconFontPath);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "fonts-material-design-icons-iconfont is not installed";
    // Loaded again here so that this test also works when it is run alone.
    const QString family = FrontendApp::LoadIconFont(path);
    ASSERT_FALSE(family.isEmpty());
    const QFontMetrics metrics{QFont(family)};
    // lock, lock_open, fence (the boundary mark), push_pin, location_off.
    for (char32_t glyph : {0xe897u, 0xe898u, 0xf1f2u, 0xf10du, 0xe62du})
        EXPECT_TRUE(metrics.inFontUcs4(glyph)) << std::hex << static_cast<unsigned>(glyph);
}

}  // namespace
}  // namespace tarvisk::frontend
