#pragma once

#include <cstdint>
#include <string_view>

namespace tarvisk::engine {

enum class LogLevel : std::int32_t { Info = 0, Warning = 1, Error = 2 };

class LogCapture;

// The application's line log. Every line is written exactly as given (no formatting is applied to
// it) to the console sink on stderr and to every live LogCapture. Safe to call from any thread.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Test programs switch the console off to keep their output readable; captures still record.
    static void SetConsoleEnabled(bool enabled);
    static bool IsConsoleEnabled();

private:
    friend class LogCapture;
    struct Backend;
    class CaptureSink;

    static Backend& Instance();

    static void Attach(LogCapture* capture);
    static void Detach(LogCapture* capture);
    static void Deliver(LogLevel level, std::string_view text);
};

} // namespace tarvisk::engine
