/*
 * Moves lines from the posting thread to the file sink on a background thread. Post fills the
 * queue under the mutex, Run swaps it out and passes the batch to Write with the lock released, so
 * slow file work does not hold up Post. Stop raises a flag, wakes Run and joins it.
 */
#include "achievements/kiosk_log_writer.h"

#include "engine/core/log.h"

namespace {
constexpr std::string_view kTag = "Analytics";
}

const std::filesystem::path KioskLogWriter::kFolder = "Analytics";

KioskLogWriter::KioskLogWriter(std::shared_ptr<IKioskFileSink> sink) : sink_(std::move(sink)) {
  thread_ = std::thread([this] { Run(); });
}

KioskLogWriter::~KioskLogWriter() { Stop(); }

void KioskLogWriter::Post(std::int64_t stamp, std::string line) {
  std::lock_guard lock(mutex_);
  // No notify here: the line waits for the timed wake, and posts gather into one batch.
  queue_.emplace_back(stamp, std::move(line));
}

void KioskLogWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  // A second Stop, such as the destructor's after an explicit one, finds nothing to join.
  if (thread_.joinable()) thread_.join();
}

std::filesystem::path KioskLogWriter::FileFor(std::int64_t stamp) {
  return kFolder / (std::to_string(stamp) + ".txt");
}

void KioskLogWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The predicate makes a stop raised before or between waits return at once.
    wake_.wait_for(lock, kPeriod, [this] { return stop_; });
    std::vector<Entry> batch;
    batch.swap(queue_);
    bool stopping = stop_;
    lock.unlock();
    if (!batch.empty()) Write(batch);
    lock.lock();
    // A line posted during Write gets another pass before the thread ends.
    if (stopping && queue_.empty()) return;
  }
}

void KioskLogWriter::Write(const std::vector<Entry>& batch) {
  if (!sink_->CreateDirectory(kFolder)) {
    if (!folderWarned_) {
      engine::Log::Warning(kTag, "Could not create the folder " + kFolder.string() +
                                     "; kiosk analytics lines are lost until it can be written");
      folderWarned_ = true;
    }
    return;
  }
  folderWarned_ = false;
  for (const auto& [stamp, line] : batch) {
    std::filesystem::path file = FileFor(stamp);
    if (sink_->Append(file, line)) {
      fileWarned_ = false;
    } else if (!fileWarned_) {
      engine::Log::Warning(kTag, "Could not write " + file.string() +
                                     "; kiosk analytics lines are lost until a file can be written");
      fileWarned_ = true;
    }
  }
}
