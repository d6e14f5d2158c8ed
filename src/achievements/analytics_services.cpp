/*
 * Holds the replaceable hooks behind the analytics code in one process-wide record, and turns
 * endpoint text into an address the relay may send to. Setters overwrite a hook; the matching
 * getters read it at each call and fall back to a default when it is empty. Parse splits the text
 * into scheme, host, port and path, and gives nothing at the first part that breaks a rule. Origin
 * joins scheme, host and port again.
 */
#include "achievements/analytics_services.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include "achievements/analytics_http_sender.h"
#include "engine/core/online_services.h"

namespace {

struct Seams {
  std::function<AnalyticsServices::KioskFlags()> kiosk;
  std::function<AnalyticsServices::CurrentStage()> stage;
  AnalyticsServices::EngineEventSink engineEvents;
  std::shared_ptr<IKioskFileSink> files;
  std::shared_ptr<IAnalyticsHttpSender> http;
};

// Built at the first call, so a setter may run during start-up without depending on the order in
// which other statics are made.
Seams& S() {
  static Seams seams;
  return seams;
}

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8, written as four decimal parts.
  if (!host.starts_with("127.")) return false;
  int parts = 0;
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    std::string_view part = host.substr(start, end - start);
    int value = -1;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || part.size() > 3 || ec != std::errc() || ptr != part.data() + part.size() || value > 255) {
      return false;
    }
    ++parts;
    start = end + 1;
  }
  return parts == 4;
}

}  // namespace

bool WorkingDirectoryFileSink::CreateDirectory(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories returns false for a directory that already exists, so its result is ignored
  // and the path itself is asked.
  return !ec && std::filesystem::is_directory(path, ec);
}

bool WorkingDirectoryFileSink::Append(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushing before the state is read lets a failed write, such as on a full disk, show in the
  // result instead of being lost when the stream closes.
  out.flush();
  return static_cast<bool>(out);
}

std::optional<AnalyticsEndpoint> AnalyticsEndpoint::Parse(std::string_view text) {
  AnalyticsEndpoint e;
  std::size_t schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  e.scheme = std::string(text.substr(0, schemeEnd));
  if (e.scheme != "https" && e.scheme != "http") return std::nullopt;
  std::string_view rest = text.substr(schemeEnd + 3);
  std::size_t pathStart = rest.find('/');
  std::string_view authority = rest.substr(0, pathStart);
  e.path = pathStart == std::string_view::npos ? "/" : std::string(rest.substr(pathStart));
  // No user information ("a@b"), queries or fragments: only a host, a port and a path.
  if (authority.empty() || authority.find('@') != std::string_view::npos ||
      e.path.find_first_of("?# \t\r\n") != std::string::npos) {
    return std::nullopt;
  }
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 host must stand in brackets, since its own colons would hide where the port starts:
  // "[::1]:8080" gives the host "::1" and the port "8080".
  bool bracketed = authority.front() == '[';
  if (bracketed) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty() || host.find_first_of("[]/\\ ") != std::string_view::npos) return std::nullopt;
  // "::1:8080" without brackets is split at its last colon, which leaves "::1" as the host; the
  // colon still in it gives the missing brackets away.
  if (!bracketed && host.find(':') != std::string_view::npos) return std::nullopt;
  e.host = std::string(host);
  // The scheme's default stands when no port is written. A written one must be used up to its last
  // character, so "80a" fails, as do 0 and 65536.
  e.port = e.scheme == "https" ? 443 : 80;
  if (!port.empty()) {
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), e.port);
    if (ec != std::errc() || ptr != port.data() + port.size() || e.port < 1 || e.port > 65535) return std::nullopt;
  }
  // Plain http would carry the key in the clear: only to this machine.
  if (e.scheme == "http" && !IsLoopbackHost(e.host)) return std::nullopt;
  return e;
}

std::string AnalyticsEndpoint::Origin() const {
  // Parse stored an IPv6 host without its brackets; they go back on here, or the port could not be
  // told from the address.
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return scheme + "://" + h + ":" + std::to_string(port);
}

void AnalyticsServices::SetKioskQuery(std::function<KioskFlags()> query) { S().kiosk = std::move(query); }
void AnalyticsServices::SetCurrentStageQuery(std::function<CurrentStage()> query) { S().stage = std::move(query); }
void AnalyticsServices::SetEngineEventSink(EngineEventSink sink) { S().engineEvents = std::move(sink); }
void AnalyticsServices::SetKioskFileSink(std::shared_ptr<IKioskFileSink> sink) { S().files = std::move(sink); }
void AnalyticsServices::SetHttpSender(std::shared_ptr<IAnalyticsHttpSender> sender) { S().http = std::move(sender); }

// Without a query both flags are false, which sends entries to the engine's analytics rather than
// to the kiosk files.
AnalyticsServices::KioskFlags AnalyticsServices::Kiosk() {
  if (!S().kiosk) return {};
  KioskFlags flags = S().kiosk();
  // The kiosk properties read false while the kiosk mode is off.
  flags.recordAnalytics = flags.recordAnalytics && flags.isActive;
  return flags;
}

AnalyticsServices::CurrentStage AnalyticsServices::Stage() { return S().stage ? S().stage() : CurrentStage{}; }

void AnalyticsServices::PostEngineEvent(const std::string& name, const nlohmann::json& parameters) {
  if (S().engineEvents) S().engineEvents(name, parameters);
  else engine::Analytics::CustomEvent(name, parameters);
}

// The default is made on demand and then kept, so later callers share one sink until a setter or
// the reset replaces it.
std::shared_ptr<IKioskFileSink> AnalyticsServices::KioskFileSink() {
  if (!S().files) S().files = std::make_shared<WorkingDirectoryFileSink>();
  return S().files;
}

std::shared_ptr<IAnalyticsHttpSender> AnalyticsServices::HttpSender() {
  if (!S().http) S().http = std::make_shared<HttplibSender>();
  return S().http;
}

void AnalyticsServices::ResetForTests() { S() = Seams{}; }
