#pragma once

#include "engine/log/Log.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::engine {

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;

    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// Records every log line written, from any thread, while it is alive. Several captures may be alive
// at once; each sees the lines written during its own lifetime, in the order they were written.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    bool Contains(LogLevel level, std::string_view text) const;
    bool ContainsSubstring(LogLevel level, std::string_view part) const;
    std::size_t Count(LogLevel level, std::string_view text) const;
    void Clear();

private:
    friend class Log;

    void Record(LogLevel level, std::string_view text);

    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

} // namespace tarvisk::engine
