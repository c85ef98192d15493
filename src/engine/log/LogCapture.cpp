#include "engine/log/LogCapture.h"

#include <algorithm>

namespace tarvisk::engine {

LogCapture::LogCapture() { Log::Attach(this); }

LogCapture::~LogCapture() { Log::Detach(this); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }

bool LogCapture::ContainsSubstring(LogLevel level, std::string_view part) const {
    std::lock_guard lock(mutex);
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(part) != std::string::npos;
    });
}

std::size_t LogCapture::Count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.level == level && line.text == text;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
}

void LogCapture::Record(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex);
    lines.push_back(LogLine{level, std::string(text)});
}

} // namespace tarvisk::engine
