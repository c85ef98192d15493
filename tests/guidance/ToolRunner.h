#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "engine/io/TempDirectory.h"

namespace tarvisk::testing {

inline bool HaveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command with `input` on its standard input; its standard output, or nothing when it
// could not run or exited with an error.
inline std::optional<std::string> RunTool(const std::string& command, const std::string& input) {
    engine::TempDirectory folder("tarvisk-tool-");
    const auto inputFile = folder.Resolve("input");
    std::ofstream(inputFile, std::ios::binary) << input;
    FILE* pipe = popen((command + " < '" + inputFile.string() + "'").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
}

}  // namespace tarvisk::testing
