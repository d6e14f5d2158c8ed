#pragma once
// Logging facade of the engine. Every message carries a type and a system tag
// ("Save", "Board", ...). Runs on the main thread; the sink is swapped by tests
// through LogCapture.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType : std::uint8_t { Info, Warning, Error };

struct LogEntry {
  LogType type;
  std::string tag;
  std::string message;
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Info(std::string_view tag, std::string_view message);
  static void Warning(std::string_view tag, std::string_view message);
  static void Error(std::string_view tag, std::string_view message);
  static void Write(LogType type, std::string_view tag, std::string_view message);

  // Replaces the sink and returns the previous one; an empty sink writes to stderr.
  static Sink SetSink(Sink sink);
};

// Collects every message logged while it lives (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  bool Contains(LogType type, std::string_view fragment) const;
  std::size_t Count(LogType type) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  Log::Sink previous_;
};

}  // namespace engine
