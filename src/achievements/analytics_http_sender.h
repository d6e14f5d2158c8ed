#pragma once
// The relay's HTTP sender on cpp-httplib. https endpoints are verified against
// the system's certificate bundle; redirects are not followed. Runs on the
// relay client's sender thread.

#include "achievements/analytics_services.h"

class HttplibSender final : public IAnalyticsHttpSender {
 public:
  static constexpr const char* kCaBundle = "/etc/ssl/certs/ca-certificates.crt";
  // The header that carries the write key.
  static constexpr const char* kKeyHeader = "Authorization";

  bool Post(const AnalyticsEndpoint& endpoint, const std::string& writeKey, const std::string& body,
            std::string& error) override;
};
