#pragma once
// HTTP GET over libcurl's multi interface, moved on by Poll from the frame loop: no thread, no waiting.
//
// Only http and https are fetched, redirects included (five at most). A server that cannot be
// reached, stops sending or has not finished by the overall deadline ends the request as a network
// error; any HTTP response, whatever its status, is not one. A body longer than the limit is cut
// there: the transfer ends at once, the request completes with its status and the body's first
// maxBodyBytes, the rest is never read.
//
// The client should outlive its requests. A request that outlives it anyway stays safe to use: it ends
// as a network error when the client goes.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/services/http_client.h"
#include "platform/services/http_transfer.h"

namespace tg {

class CurlHttpClient final : public HttpClient {
 public:
  using Limits = HttpLimits;

  CurlHttpClient();
  explicit CurlHttpClient(Limits limits);
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;
  ~CurlHttpClient() override;

  // Never throws; an address curl refuses (empty, malformed, another scheme) ends as a network error.
  std::unique_ptr<HttpRequest> Get(const std::string& url) override;
  void Poll() override;

  // Requests not done yet.
  size_t inFlight() const;

 private:
  struct Impl;
  class Transfer;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
