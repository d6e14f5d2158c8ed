#pragma once
// Cheap types of the platform layer: platform flags, save blob addresses, the
// game-loaded arguments, pause reasons and the engine's system languages.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KWB {

// Bit flags; a record names one, components name a set.
enum class Platform : std::uint32_t {
  None = 0,
  XboxOne = 1,
  Switch = 2,
  PS4 = 4,
  iOS = 8,
  tvOS = 16,
  Windows = 32,
  MacOS = 64,
  Linux = 128,
  PS5 = 256,
  SeriesX = 512,
  Android = 1024,
  WebGL = 2048,
};

constexpr Platform operator|(Platform a, Platform b) {
  return static_cast<Platform>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr std::uint32_t Bits(Platform p) { return static_cast<std::uint32_t>(p); }

enum class ConsolePauseReason : std::uint8_t { Unknown = 0, ControllerDisconnect = 1, Inactivity = 2, LostFocus = 3 };

// One blob of the save container.
struct SaveSlotRef {
  std::int32_t SlotIndex = -1;
  std::int32_t BlobIndex = -1;

  static const SaveSlotRef INVALID;
  friend bool operator==(const SaveSlotRef&, const SaveSlotRef&) = default;
  std::int32_t GetHashCode() const { return ~BlobIndex ^ SlotIndex; }
  std::string ToString() const;
};
inline const SaveSlotRef SaveSlotRef::INVALID{-1, -1};

struct SlotEventArgs {
  std::int32_t Slot = 0;
  bool HasSlotSet = false;
};

// The engine's system-language values.
enum class SystemLanguage : std::uint8_t {
  Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6, Czech = 7,
  Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13, French = 14, German = 15,
  Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19, Indonesian = 20, Italian = 21, Japanese = 22,
  Korean = 23, Latvian = 24, Lithuanian = 25, Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29,
  Russian = 30, SerboCroatian = 31, Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36,
  Turkish = 37, Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41, Unknown = 42,
};

using Bytes = std::vector<std::uint8_t>;

// Multicast callback: handlers run in subscription order over a snapshot, so a
// handler may subscribe or unsubscribe others while it runs.
template <typename... Args>
class Callback {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Id Subscribe(Handler handler) {
    handlers_.push_back({next_, std::move(handler)});
    return next_++;
  }
  void Unsubscribe(Id id) { std::erase_if(handlers_, [id](const auto& h) { return h.first == id; }); }
  bool HasSubscribers() const { return !handlers_.empty(); }
  void Clear() { handlers_.clear(); }
  void Invoke(Args... args) const {
    auto snapshot = handlers_;
    for (auto& [id, handler] : snapshot) handler(args...);
  }

 private:
  std::vector<std::pair<Id, Handler>> handlers_;
  Id next_ = 1;
};

}  // namespace KWB
