/*
 * Records the start of the online services in one process-wide state and turns analytics events
 * into JSON lines for a background writer. An event is serialized on the calling thread and
 * queued; the writer takes the whole queue at a time and appends it to the events file. Flush
 * drains the queue and ends the writer, and the next event starts a new one.
 */
#include "engine/core/online_services.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct State {
  bool initialized = false;
  std::string environment;
};

State& S() {
  static State s;
  return s;
}

// One writer thread appends queued lines. Pushes come from the main thread;
// the queue and the append function are only touched under the lock.
class EventAppender {
 public:
  ~EventAppender() { Flush(); }

  void Push(std::string line) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
    // Covers the first event as well as the first after a Flush, which leaves thread_ empty.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
  }

  void Flush() {
    std::thread writer;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      // Taken out under the lock but joined without it, since the writer needs the mutex to drain
      // the queue and exit.
      writer = std::move(thread_);
    }
    wake_.notify_one();
    if (writer.joinable()) writer.join();
    std::lock_guard lock(mutex_);
    // Left true, the next writer would exit once its queue ran empty while thread_ still looked
    // joinable, and Push would start no other.
    stop_ = false;
  }

  void SetAppend(Analytics::AppendFunction append) {
    std::lock_guard lock(mutex_);
    append_ = std::move(append);
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and everything is written
      std::vector<std::string> batch;
      // Taking all lines at once lets the disk work run unlocked: three queued events become one
      // append, and lines pushed meanwhile wait for the next round.
      batch.swap(queue_);
      Analytics::AppendFunction append = append_;
      lock.unlock();
      std::string text;
      for (const std::string& line : batch) text += line;
      std::filesystem::path file = Files::PersistentDataPath() / "analytics-events.jsonl";
      if (append) append(file, text);
      else Files::AppendText(file, text);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::string> queue_;
  Analytics::AppendFunction append_;
  bool stop_ = false;
  std::thread thread_;
};

EventAppender& Appender() {
  static EventAppender appender;
  return appender;
}

}  // namespace

void OnlineServices::InitializeAsync(const std::string& environmentName) {
  if (S().initialized) return;
  S().initialized = true;
  S().environment = environmentName;
  Log::Info("OnlineServices", "Started for environment " + environmentName);
}

bool OnlineServices::initialized() { return S().initialized; }
const std::string& OnlineServices::environmentName() { return S().environment; }
void OnlineServices::ResetForTests() { S() = State{}; }

void Analytics::CustomEvent(const std::string& name, const nlohmann::json& parameters) {
  nlohmann::json line = {{"event", name}, {"parameters", parameters}};
  // dump() escapes line breaks inside strings and adds none without an indent, so each event is
  // exactly one line.
  Appender().Push(line.dump() + "\n");
}

void Analytics::Flush() { Appender().Flush(); }

void Analytics::SetAppendForTests(AppendFunction append) { Appender().SetAppend(std::move(append)); }

}  // namespace engine
