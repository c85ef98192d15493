#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvisk::testing {

struct ToolRun {
    int status = -1; // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// The tarvisk-work program of this build: the one the build names, else the one beside the test
// programs' folder (<build>/src/tools/tarvisk-work). Empty when there is none.
std::filesystem::path WorkToolPath();

// Runs `program` with `arguments` in a child process and collects what it writes.
ToolRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

} // namespace tarvisk::testing
