/*
 * Passes each log call through one function that builds an entry and hands it to the installed
 * sink, or prints it to stderr when the sink is empty. One mutex guards the sink for both writing
 * and swapping. The capture type installs a sink of its own and puts the earlier one back when it
 * dies, so nested captures must end in reverse order.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// The kiosk log writer thread may log too, so the sink is guarded.
std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}

const char* TypeName(LogType type) {
  switch (type) {
    case LogType::Info: return "info";
    case LogType::Warning: return "warning";
    case LogType::Error: return "error";
  }
  return "?";
}

}  // namespace

void Log::Info(std::string_view tag, std::string_view message) { Write(LogType::Info, tag, message); }
void Log::Warning(std::string_view tag, std::string_view message) { Write(LogType::Warning, tag, message); }
void Log::Error(std::string_view tag, std::string_view message) { Write(LogType::Error, tag, message); }

void Log::Write(LogType type, std::string_view tag, std::string_view message) {
  // The lock stays held while the sink runs, so a sink must not log or call SetSink: the mutex is
  // not recursive.
  std::lock_guard lock(SinkMutex());
  LogEntry entry{type, std::string(tag), std::string(message)};
  if (CurrentSink()) {
    CurrentSink()(entry);
    return;
  }
  std::fprintf(stderr, "[%s] %s: %s\n", TypeName(type), entry.tag.c_str(), entry.message.c_str());
}

Log::Sink Log::SetSink(Sink sink) {
  std::lock_guard lock(SinkMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

LogCapture::LogCapture() {
  previous_ = Log::SetSink([this](const LogEntry& entry) { entries_.push_back(entry); });
}

// The sink points at this object, so it has to go before entries_ is destroyed.
LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

bool LogCapture::Contains(LogType type, std::string_view fragment) const {
  for (const LogEntry& entry : entries_) {
    if (entry.type == type && entry.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

std::size_t LogCapture::Count(LogType type) const {
  std::size_t count = 0;
  for (const LogEntry& entry : entries_) count += entry.type == type ? 1 : 0;
  return count;
}

}  // namespace engine
