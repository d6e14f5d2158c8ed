/*
 * Queues analytics events on the calling thread and delivers them from one background thread.
 * Track runs the plugins, appends under the mutex and wakes Run, which copies the queue, writes it
 * to disk, posts it and erases only what was accepted. Track only appends and Run alone removes,
 * so the front of the queue stays put while the lock is released for file and network work. Stop
 * ends the loop and joins; a later Track starts it again.
 */
#include "achievements/analytics_client.h"

#include <algorithm>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace {
constexpr std::string_view kTag = "AnalyticsRelay";
}

AnalyticsClient::AnalyticsClient(AnalyticsClientConfig config, std::shared_ptr<IAnalyticsHttpSender> sender)
    : config_(std::move(config)), sender_(std::move(sender)) {
  // A flushAt of 0 would make the wake condition true on an empty queue, and an interval of 0
  // would make each wait end at once; either would spin the loop.
  config_.flushAt = std::max(1, config_.flushAt);
  config_.flushInterval = std::max(1, config_.flushInterval);
  StartSender();
}

AnalyticsClient::~AnalyticsClient() { Stop(); }

void AnalyticsClient::Add(std::shared_ptr<IAnalyticsPlugin> plugin) {
  if (plugin) plugins_.push_back(std::move(plugin));
}

void AnalyticsClient::Track(const std::string& event, const nlohmann::ordered_json& properties) {
  nlohmann::ordered_json message = {{"type", "track"}, {"event", event}, {"properties", properties},
                                    {"context", nlohmann::ordered_json::object()}};
  for (const auto& plugin : plugins_) message = plugin->Execute(std::move(message));
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(message));
  }
  StartSender();
  wake_.notify_one();
}

void AnalyticsClient::StartSender() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void AnalyticsClient::Stop() {
  std::thread sender;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    // Moving the thread out leaves thread_ not joinable, which is what lets StartSender start
    // another, and the join then runs without the mutex that Run needs to finish.
    sender = std::move(thread_);
  }
  wake_.notify_one();
  if (sender.joinable()) sender.join();
}

void AnalyticsClient::Save(const std::vector<nlohmann::ordered_json>& events) {
  const std::filesystem::path& file = config_.unsentEventsFile;
  if (file.empty()) return;
  if (events.empty()) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return;
  }
  engine::Files::WriteAllAtomic(file, nlohmann::ordered_json(events).dump());
}

void AnalyticsClient::Run() {
  if (!loaded_ && !config_.unsentEventsFile.empty()) {
    loaded_ = true;
    if (std::optional<std::string> text = engine::Files::ReadAll(config_.unsentEventsFile)) {
      // Parsing without exceptions gives a discarded value on bad text, which fails the array
      // test.
      nlohmann::ordered_json saved = nlohmann::ordered_json::parse(*text, nullptr, false);
      if (saved.is_array()) {
        std::lock_guard lock(mutex_);
        // Saved events go ahead of those tracked since the start, so older ones are sent first.
        queue_.insert(queue_.begin(), saved.begin(), saved.end());
      } else {
        engine::Log::Warning(kTag, "The file of unsent analytics events is damaged; it is replaced");
      }
    }
  }
  const auto interval = std::chrono::seconds(config_.flushInterval);
  auto nextFlush = std::chrono::steady_clock::now() + interval;
  bool backingOff = false;
  // A count is enough to tell whether the file is current, because between saves the queue only
  // grows. The starting value matches no real size, so the first comparison leads to a save.
  std::size_t saved = static_cast<std::size_t>(-1);  // events in the file; unknown at first

  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_until(lock, nextFlush, [&] {
      return stop_ || (!backingOff && queue_.size() >= static_cast<std::size_t>(config_.flushAt));
    });
    if (stop_) break;
    if (std::chrono::steady_clock::now() >= nextFlush) {
      nextFlush = std::chrono::steady_clock::now() + interval;
      backingOff = false;
    }
    if (queue_.empty()) continue;
    std::vector<nlohmann::ordered_json> batch = queue_;
    lock.unlock();
    // Kept on disk before the attempt, so a crash while sending loses nothing.
    if (saved != batch.size()) Save(batch);
    saved = batch.size();
    std::string error;
    bool sent = sender_->Post(config_.endpoint, config_.writeKey, nlohmann::ordered_json(batch).dump(), error);
    lock.lock();
    if (sent) {
      // With 3 sent and 2 tracked meanwhile, the first 3 of 5 go and 2 remain.
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(batch.size()));
      failureWarned_ = false;
      std::vector<nlohmann::ordered_json> rest = queue_;
      lock.unlock();
      Save(rest);
      saved = rest.size();
      lock.lock();
    } else {
      backingOff = true;
      if (!failureWarned_) {
        engine::Log::Warning(kTag, "Could not send " + std::to_string(batch.size()) +
                                       " analytics event(s); they stay queued: " + error);
        failureWarned_ = true;
      }
    }
  }
  std::vector<nlohmann::ordered_json> unsent = queue_;
  lock.unlock();
  if (saved != unsent.size()) Save(unsent);
}
