#include "engine/log/Log.h"

#include "engine/log/LogCapture.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvisk::engine {

// Hands every line to the live captures. The captures list has its own lock, so the sink needs none.
class Log::CaptureSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        Log::Deliver(ToLevel(msg.level), std::string_view(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}

private:
    static LogLevel ToLevel(spdlog::level::level_enum level) {
        if (level >= spdlog::level::err) return LogLevel::Error;
        if (level == spdlog::level::warn) return LogLevel::Warning;
        return LogLevel::Info;
    }
};

namespace {

struct Captures {
    std::mutex mutex;
    std::vector<LogCapture*> live;
};

// Never destroyed: lines may still be written while other statics are torn down at exit.
Captures& CaptureRegistry() {
    static auto* captures = new Captures();
    return *captures;
}

spdlog::level::level_enum ToSpdlog(LogLevel level) {
    switch (level) {
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Info: break;
    }
    return spdlog::level::info;
}

} // namespace

struct Log::Backend {
    std::shared_ptr<spdlog::sinks::stderr_sink_mt> console;
    std::shared_ptr<spdlog::logger> logger;
};

// Never destroyed, like the capture list.
Log::Backend& Log::Instance() {
    static Backend* backend = [] {
        auto* b = new Backend();
        b->console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        b->console->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        b->logger = std::make_shared<spdlog::logger>(
            "tarvisk", spdlog::sinks_init_list{b->console, std::make_shared<CaptureSink>()});
        b->logger->set_level(spdlog::level::info);
        b->logger->flush_on(spdlog::level::info);
        return b;
    }();
    return *backend;
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    // The plain string_view overload writes the text as is: braces in it are not format fields.
    Instance().logger->log(ToSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
}

void Log::SetConsoleEnabled(bool enabled) {
    // The sink list is not changed after start (spdlog does not guard it); a sink's level is atomic.
    Instance().console->set_level(enabled ? spdlog::level::trace : spdlog::level::off);
}

bool Log::IsConsoleEnabled() {
    return Instance().console->level() != spdlog::level::off;
}

void Log::Attach(LogCapture* capture) {
    Captures& captures = CaptureRegistry();
    std::lock_guard lock(captures.mutex);
    captures.live.push_back(capture);
}

void Log::Detach(LogCapture* capture) {
    Captures& captures = CaptureRegistry();
    std::lock_guard lock(captures.mutex);
    std::erase(captures.live, capture);
}

void Log::Deliver(LogLevel level, std::string_view text) {
    Captures& captures = CaptureRegistry();
    std::lock_guard lock(captures.mutex);
    for (LogCapture* capture : captures.live) capture->Record(level, text);
}

} // namespace tarvisk::engine
