#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "engine/time/ManualClock.h"
#include "hostsim/DesktopUsbCameraManager.h"
#include "hostsim/TestPicture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

namespace tarvisk::hostsim {
namespace {

constexpr int W = engine::IUsbCameraManager::frameWidth;
constexpr int H = engine::IUsbCameraManager::frameHeight;

std::uint16_t At(const std::vector<std::uint8_t>& frame, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 2;
    return static_cast<std::uint16_t>(frame[i] | (frame[i + 1] << 8));
}

struct Camera {
    engine::TempDirectory folder{"tarvisk-camera-"};
    engine::ManualClock clock;
    DesktopUsbCameraManager camera{engine::DataDirectory(folder.Path()), clock, {15.0, false}};
};

TEST(DesktopUsbCameraManager, GivesFullFramesOnlyWhileCreated) {
    Camera c;
    EXPECT_TRUE(c.camera.GetCameraFrame().empty());
    c.camera.Create();
    const auto frame = c.camera.GetCameraFrame();
    EXPECT_EQ(frame.size(), static_cast<std::size_t>(engine::IUsbCameraManager::frameBytes));
    EXPECT_EQ(frame.size(), 1843200u);
    c.camera.Destroy();
    EXPECT_TRUE(c.camera.GetCameraFrame().empty());
}

TEST(DesktopUsbCameraManager, ThePictureMovesWithTheClock) {
    Camera c;
    c.camera.Create();
    const auto first = c.camera.GetCameraFrame();
    EXPECT_EQ(c.camera.GetCameraFrame(), first);  // the same frame until the clock moves on
    c.clock.Advance(1.0 / 15.0 + 1e-9);
    const auto second = c.camera.GetCameraFrame();
    EXPECT_NE(second, first);
    // The orientation mark stays in the top-left corner.
    EXPECT_EQ(At(first, 0, 0), At(second, 0, 0));
}

TEST(DesktopUsbCameraManager, MirrorsAtTheSource) {
    struct Case {
        bool horizontal, vertical;
    };
    for (const auto& f : std::vector<Case>{{true, false}, {false, true}, {true, true}, {false, false}}) {
        Camera c;
        c.clock.Set(12.34);
        c.camera.Create();
        const auto plain = c.camera.GetCameraFrame();
        c.camera.SetImageFlip(f.horizontal, f.vertical);
        const auto mirrored = c.camera.GetCameraFrame();
        for (int y = 0; y < H; y += 7)
            for (int x = 0; x < W; x += 5) {
                const int sx = f.horizontal ? W - 1 - x : x;
                const int sy = f.vertical ? H - 1 - y : y;
                ASSERT_EQ(At(mirrored, x, y), At(plain, sx, sy)) << x << "," << y;
            }
        // The mark shows which corner the picture's own top-left went to.
        EXPECT_EQ(At(mirrored, f.horizontal ? W - 1 : 0, f.vertical ? H - 1 : 0), TestPicture::Pixel(0, 0, 0));
    }
}

TEST(DesktopUsbCameraManager, RecordsEachNewFrameToAFileInTheDataDirectory) {
    Camera c;
    c.camera.Create();
    c.camera.SetImageFlip(true, false);
    c.camera.StartRecording();
    std::vector<std::vector<std::uint8_t>> shown;
    for (int i = 0; i < 3; ++i) {
        shown.push_back(c.camera.GetCameraFrame());
        c.camera.GetCameraFrame();  // polled twice within a frame: recorded once
        c.clock.Advance(0.1);
    }
    c.camera.StopRecording();
    const auto path = c.camera.RecordingPath();
    EXPECT_EQ(path, c.folder.Path() / "UsbCamera" / "recording-0001.rgb565");
    EXPECT_EQ(c.camera.RecordedFrames(), 3);
    const auto bytes = engine::Files::ReadAllBytes(path);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 3u * engine::IUsbCameraManager::frameBytes);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(std::equal(shown[i].begin(), shown[i].end(), bytes->begin() + i * engine::IUsbCameraManager::frameBytes));

    // The next recording gets a file of its own.
    c.camera.StartRecording();
    c.camera.StopRecording();
    EXPECT_EQ(c.camera.RecordingPath().filename(), "recording-0002.rgb565");
}

// Raw frames are 1.8 MB each: a recording ends at its size limit, and when the disk takes no more,
// with whole frames in the file either way.
TEST(DesktopUsbCameraManager, ARecordingEndsAtItsLimitOrWhenTheDiskIsFull) {
    constexpr auto frame = static_cast<std::uint64_t>(engine::IUsbCameraManager::frameBytes);
    struct Case {
        const char* what;
        std::uint64_t limit;       // the recording's
        std::uint64_t fileLimit;   // the disk's, for this process; 0: none
        std::int64_t frames;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"limit", frame * 5 / 2, 0, 2, "has reached its limit of 4 MiB"},
        {"disk full", frame * 100, frame * 3 / 2, 1, "recording stopped"},
    };
    for (const Case& c : cases) {
        engine::TempDirectory folder("tarvisk-camera-");
        engine::ManualClock clock;
        DesktopUsbCameraManager camera(engine::DataDirectory(folder.Path()), clock, {15.0, false, c.limit});
        engine::LogCapture log;
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fileLimit) {
            rlimit small = before;
            small.rlim_cur = c.fileLimit;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        camera.Create();
        camera.StartRecording();
        for (int i = 0; i < 5; ++i) {
            camera.GetCameraFrame();
            clock.Advance(0.1);
        }
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);

        EXPECT_EQ(camera.RecordedFrames(), c.frames) << c.what;
        std::error_code ec;
        EXPECT_EQ(std::filesystem::file_size(camera.RecordingPath(), ec), static_cast<std::uint64_t>(c.frames) * frame)
            << c.what;
        EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, c.warning)) << c.what;
        // Stopping by hand afterwards is harmless, and a new recording starts a new file.
        camera.StopRecording();
        camera.StartRecording();
        EXPECT_EQ(camera.RecordingPath().filename(), "recording-0002.rgb565") << c.what;
    }
}

TEST(DesktopUsbCameraManager, HandsEveryNewFrameToTheCallback) {
    Camera c;
    std::vector<std::size_t> sizes;
    c.camera.SetFrameCallback([&](const std::vector<std::uint8_t>& frame) { sizes.push_back(frame.size()); });
    c.camera.Pump();  // not created: nothing
    c.camera.Create();
    c.camera.Pump();
    c.camera.Pump();
    c.clock.Advance(0.2);
    c.camera.Pump();
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1843200u, 1843200u}));
}

TEST(DesktopUsbCameraManager, ItsOwnThreadDeliversFrames) {
    engine::TempDirectory folder("tarvisk-camera-");
    engine::ManualClock clock;
    DesktopUsbCameraManager camera(engine::DataDirectory(folder.Path()), clock, {50.0, true});
    std::mutex mutex;
    std::condition_variable arrived;
    int frames = 0;
    camera.SetFrameCallback([&](const std::vector<std::uint8_t>&) {
        std::lock_guard lock(mutex);
        ++frames;
        arrived.notify_all();
    });
    camera.Create();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return frames >= 1; }));
    }
    clock.Advance(1.0);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return frames >= 2; }));
    }
    camera.Destroy();
}

TEST(DesktopUsbCameraManager, OffersItsOneResolution) {
    Camera c;
    EXPECT_EQ(c.camera.GetSupportedResolutionSize(), 1);
    EXPECT_EQ(c.camera.GetSupportedResolution(0), "1280x720");
    EXPECT_EQ(c.camera.GetSupportedResolution(1), "");
}

}  // namespace
}  // namespace tarvisk::hostsim
