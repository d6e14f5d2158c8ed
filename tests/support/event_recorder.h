#pragma once
// Writes down every event of the game's 31 records as it is sent: its name,
// its fields as text and the frame it came in. Subscribes while it lives.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct RecordedEvent {
  // The record's name ("EvViewChanged").
  std::string name;
  // The fields in order, "name=value" joined by ", "; empty for none.
  std::string fields;
  // engine::Time::frameCount() at the send.
  int frame = 0;
};

class EventRecorder {
 public:
  EventRecorder();
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  const std::vector<RecordedEvent>& events() const { return events_; }
  // Those of one record, in order.
  std::vector<RecordedEvent> Of(std::string_view name) const;
  std::size_t Count(std::string_view name) const { return Of(name).size(); }
  // "EvViewChanged(view=Game)" for each event, in order: easy to compare whole.
  std::vector<std::string> Lines() const;
  void Clear() { events_.clear(); }

  // Called by the subscriptions.
  void Record(std::string name, std::string fields);

 private:
  struct Subscriptions;
  std::vector<RecordedEvent> events_;
  std::unique_ptr<Subscriptions> subscriptions_;
};

}  // namespace testing_support
