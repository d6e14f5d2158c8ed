/*
 * Holds the process-wide application settings and answers questions about the host. The static
 * Application methods share one AppState, which takes no lock, so a change must not overlap other
 * use from another thread. HostSystemFacts asks the environment, system files and POSIX calls,
 * falling back to a fixed or empty value where a text lookup fails. Language detection reads the
 * locale through the installed facts object, so replacing that object changes its answer too.
 */
#include "engine/core/application.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct AppState {
  ApplicationInfo info;
  int targetFrameRate = -1;
  int sleepTimeout = -2;
  std::function<void(const std::string&)> openUrl;
  std::function<void(int)> sleepHandler;
  // Never null, because systemFacts dereferences it unchecked; SetSystemFacts keeps this true.
  std::shared_ptr<ISystemFacts> facts = std::make_shared<HostSystemFacts>();
};

// The state is built on the first call, so static initialisers elsewhere can use it whatever order
// they run in.
AppState& State() {
  static AppState state;
  return state;
}

// Strips the end only, mainly for the newline that closes a one-line system file.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kEpochDays = 719162;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

}  // namespace

std::int64_t HostSystemFacts::UtcNowTicks() const {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(since);
  // Shifts the 1970-based count to year 1. The offset alone is 621355968000000000 ticks, well
  // within 64 bits.
  return kEpochDays * 86400 * kTicksPerSecond + ticks.count();
}

double HostSystemFacts::MonotonicSeconds() const {
  // The clock's starting point is arbitrary, so only differences between two readings mean
  // anything.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string HostSystemFacts::TimeZoneName() const {
  // An empty TZ counts as unset here.
  if (const char* tz = std::getenv("TZ"); tz && *tz) return tz;
  if (auto zone = Files::ReadAll("/etc/timezone")) return Trimmed(*zone);
  // tzname is filled by tzset, so the call must come first. This last resort yields an
  // abbreviation such as "CET", not a zone name such as "Europe/Paris".
  tzset();
  return tzname[0] ? tzname[0] : "UTC";
}

std::string HostSystemFacts::LocaleName() const {
  // LC_ALL overrides the others, so it is asked first; empty variables are passed over.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    std::string locale = value;
    // Drops the encoding and modifier: "en_GB.UTF-8" becomes "en_GB". Without either,
    // find_first_of returns npos and the whole value stays.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // A value like ".UTF-8" leaves nothing, so the next variable gets its turn.
    if (!locale.empty()) return locale;
  }
  return "C";
}

std::string HostSystemFacts::HostName() const {
  char name[256] = {};
  // The last byte is held back and stays zero, so the name is terminated even if it was cut short.
  return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::string HostSystemFacts::UserName() const {
  // The account database wins over USER, which any parent process can set. The returned record is
  // shared storage, so the name is copied out at once.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::string HostSystemFacts::MachineId() const {
  if (auto id = Files::ReadAll("/etc/machine-id")) return Trimmed(*id);
  return "";
}

std::string HostSystemFacts::DeviceModel() const {
  if (auto model = Files::ReadAll("/sys/devices/virtual/dmi/id/product_name")) return Trimmed(*model);
  return "PC";
}

std::string HostSystemFacts::SystemName() const {
  utsname u{};
  return uname(&u) == 0 ? u.sysname : "Linux";
}

std::string HostSystemFacts::SystemRelease() const {
  utsname u{};
  return uname(&u) == 0 ? u.release : "";
}

// The reference is to the live state: a later SetInfo changes what it shows.
const ApplicationInfo& Application::info() { return State().info; }
void Application::SetInfo(ApplicationInfo info) { State().info = std::move(info); }

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }

void Application::Quit() {
  if (Engine* engine = Engine::Current()) engine->Quit();
}

std::string Application::systemLanguage() {
  // Every language of the system-language list, by ISO 639 code (old codes
  // too); Chinese is told apart by region or script where the locale says.
  static const std::map<std::string, std::string, std::less<>> kLanguages = {
      {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},        {"be", "Belarusian"},
      {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"zh", "Chinese"},       {"cs", "Czech"},
      {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},       {"et", "Estonian"},
      {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},        {"de", "German"},
      {"el", "Greek"},      {"he", "Hebrew"},     {"iw", "Hebrew"},        {"hu", "Hungarian"},
      {"is", "Icelandic"},  {"id", "Indonesian"}, {"in", "Indonesian"},    {"it", "Italian"},
      {"ja", "Japanese"},   {"ko", "Korean"},     {"lv", "Latvian"},       {"lt", "Lithuanian"},
      {"no", "Norwegian"},  {"nb", "Norwegian"},  {"nn", "Norwegian"},     {"pl", "Polish"},
      {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},       {"sh", "SerboCroatian"},
      {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},
      {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},       {"th", "Thai"},
      {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
  };
  std::string locale = systemFacts().LocaleName();
  // Cuts the language code at the first separator: "pt_BR" gives "pt". A locale of "C" stays
  // whole, matches no entry and ends up as English. The view points into locale, which must
  // outlive it.
  std::string_view code = std::string_view(locale).substr(0, locale.find_first_of("_-"));
  auto it = kLanguages.find(code);
  if (it == kLanguages.end()) return "English";
  if (it->second != "Chinese") return it->second;
  // The rest keeps its separator, so "zh_TW" leaves "_TW" and "zh-Hant-HK" leaves "-Hant-HK". Only
  // its beginning is compared, so the script decides when it comes before the region. A bare "zh"
  // matches neither list and stays "Chinese".
  std::string_view rest = std::string_view(locale).substr(code.size());
  for (std::string_view simplified : {"_CN", "_SG", "-CN", "-SG", "_Hans", "-Hans"}) {
    if (rest.starts_with(simplified)) return "ChineseSimplified";
  }
  for (std::string_view traditional : {"_TW", "_HK", "_MO", "-TW", "-HK", "-MO", "_Hant", "-Hant"}) {
    if (rest.starts_with(traditional)) return "ChineseTraditional";
  }
  return "Chinese";
}

int Application::sleepTimeout() { return State().sleepTimeout; }

void Application::SetSleepTimeout(int value) {
  // Stored before the handler runs, so a handler that reads sleepTimeout sees the new value.
  State().sleepTimeout = value;
  if (State().sleepHandler) State().sleepHandler(value);
}

void Application::OpenURL(const std::string& url) {
  if (State().openUrl) {
    State().openUrl(url);
    return;
  }
  Log::Info("Application", "No browser to open " + url);
}

void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) {
  State().openUrl = std::move(handler);
}

// Installing a handler does not replay the current timeout; it hears of later calls only.
void Application::SetSleepTimeoutHandler(std::function<void(int)> handler) {
  State().sleepHandler = std::move(handler);
}

// The reference lasts only while this facts object is installed or otherwise owned, so fetch it
// anew after SetSystemFacts.
const ISystemFacts& Application::systemFacts() { return *State().facts; }

void Application::SetSystemFacts(std::shared_ptr<ISystemFacts> facts) {
  // Null puts the real machine's facts back, which lets a test undo its replacement.
  State().facts = facts ? std::move(facts) : std::make_shared<HostSystemFacts>();
}

}  // namespace engine
