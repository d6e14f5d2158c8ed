/*
 * Posts one JSON body and reports success only for a 2xx answer; otherwise it fills the error text
 * and returns false, which makes AnalyticsClient keep the events queued.
 */
#include "achievements/analytics_http_sender.h"

#include <httplib.h>

bool HttplibSender::Post(const AnalyticsEndpoint& endpoint, const std::string& writeKey, const std::string& body,
                         std::string& error) {
  httplib::Client client(endpoint.Origin());
  if (!client.is_valid()) {
    error = "the client could not be set up for " + endpoint.Origin();
    return false;
  }
  if (endpoint.scheme == "https") {
    client.set_ca_cert_path(kCaBundle);
    client.enable_server_certificate_verification(true);
  }
  client.set_follow_location(false);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  client.set_write_timeout(10);
  httplib::Headers headers = {{kKeyHeader, "Bearer " + writeKey}};
  httplib::Result result = client.Post(endpoint.path, headers, body, "application/json");
  if (!result) {
    error = httplib::to_string(result.error());
    return false;
  }
  // Redirects are not followed, so a 302 lands here as a failure, while a 204 passes.
  if (result->status < 200 || result->status > 299) {
    error = "the service answered " + std::to_string(result->status);
    return false;
  }
  return true;
}
