#include "StorageTestWorks.h"

#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "storage/BinarySerializer.h"

#include <gtest/gtest.h>

#include <random>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tarvisk::testing {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

constexpr std::size_t kVertices = 60000; // about 0.4 MB per save, so that kills land inside writes too

// Saves generation after generation into `work`, reporting each one done on `report`, until killed.
[[noreturn]] void SaveForever(const fs::path& work, std::int32_t first, int report) {
    for (std::int32_t g = first;; ++g) {
        if (!BinarySerializer::Save(GenerationWork(g, kVertices), work)) ::_exit(3);
        if (::write(report, &g, sizeof g) != sizeof g) ::_exit(4);
    }
}

void SleepMicroseconds(long us) {
    timespec pause{us / 1000000, (us % 1000000) * 1000};
    while (::nanosleep(&pause, &pause) != 0) {
    }
}

TEST(CrashConsistency, AKilledSaveLeavesTheOldOrTheNewWorkNeverNothingNorAMix) {
    engine::TempDirectory dir("tarvisk-crash-");
    const fs::path work = dir.Resolve("WorkData/north.twd");
    ASSERT_TRUE(BinarySerializer::Save(GenerationWork(0, kVertices), work));
    std::mt19937 random(20241223);
    std::uniform_int_distribution<long> delay(0, 20000);
    std::int32_t current = 0;
    int recovered = 0, discarded = 0, inFlight = 0;
    for (int kill = 0; kill < 200; ++kill) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            SaveForever(work, current + 1, report[1]);
        }
        ::close(report[1]);
        SleepMicroseconds(delay(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
        std::int32_t done = current, g = 0;
        while (::read(report[0], &g, sizeof g) == sizeof g) done = g;
        ::close(report[0]);

        LogCapture log;
        std::optional<WorkData> loaded = BinarySerializer::Load(work);
        ASSERT_TRUE(loaded) << "kill " << kill << ": nothing loaded";
        std::int32_t found = GenerationOf(*loaded, kVertices);
        // The last save reported done, or the one running when the kill came; never a mix of two.
        ASSERT_TRUE(found == done || found == done + 1) << "kill " << kill << ": found generation " << found << ", last done " << done;
        recovered += log.ContainsSubstring(LogLevel::Info, "Recovered valid save from temp file: ");
        discarded += log.ContainsSubstring(LogLevel::Warning, "Temp file is corrupted, ignoring it: ");
        inFlight += found == done + 1;
        current = found;
    }
    RecordProperty("recovered", recovered);
    RecordProperty("discarded", discarded);
    RecordProperty("savesNotYetReported", inFlight);
    std::printf("200 kills: %d recovered from the temporary file, %d damaged temporary files discarded, %d saves found "
                "complete before they were reported\n",
                recovered, discarded, inFlight);
}

} // namespace
} // namespace tarvisk::testing
