#pragma once
// The kiosk analytics writer: the only game thread besides the main one.
// The main thread posts (stamp, line) pairs under the lock and returns; the
// writer wakes once a second (or when told to stop), moves every queued pair
// out under the lock and appends each line, outside the lock, to
// "Analytics/<stamp>.txt" relative to the working directory. The file name
// comes from the stamp alone, never from the line, whose names are outside
// input. Stop writes everything posted before it, then joins the thread.
//
// A folder or file that can't be written loses its lines; the writer warns
// once when that starts and again only after a write has worked in between.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "achievements/analytics_services.h"

class KioskLogWriter {
 public:
  static constexpr std::chrono::milliseconds kPeriod{1000};
  static const std::filesystem::path kFolder;  // "Analytics"

  explicit KioskLogWriter(std::shared_ptr<IKioskFileSink> sink);
  ~KioskLogWriter();
  KioskLogWriter(const KioskLogWriter&) = delete;
  KioskLogWriter& operator=(const KioskLogWriter&) = delete;

  // Main thread.
  void Post(std::int64_t stamp, std::string line);
  void Stop();

  // "Analytics/" + the decimal stamp + ".txt".
  static std::filesystem::path FileFor(std::int64_t stamp);

 private:
  using Entry = std::pair<std::int64_t, std::string>;
  void Run();
  void Write(const std::vector<Entry>& batch);

  std::shared_ptr<IKioskFileSink> sink_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Entry> queue_;  // shared: only under mutex_
  bool stop_ = false;         // shared: only under mutex_
  // The writer thread's own.
  bool folderWarned_ = false;
  bool fileWarned_ = false;
  std::thread thread_;
};
