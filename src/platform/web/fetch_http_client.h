#pragma once
// HTTP GET in the browser, over emscripten_fetch. The browser does the transfer between frames and
// its callbacks only mark the request done, so the game sees answers exactly as it does from
// CurlHttpClient: polled, never waited for, with the same limits and the same errors.
//
// Only http and https are fetched; the browser follows redirects. A server that cannot be reached,
// a transfer that outlasts the overall deadline (totalSeconds: the browser has one timeout for the
// whole transfer, and keeps its own connect, stall and redirect limits), and a cross-origin answer
// without CORS headers (the browser hides it) end as a network error; any HTTP response, whatever
// its status, is not one. A body longer than the limit is cut there.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/services/http_client.h"
#include "platform/services/http_transfer.h"

namespace tg {

class FetchHttpClient final : public HttpClient {
 public:
  using Limits = HttpLimits;

  FetchHttpClient();
  explicit FetchHttpClient(Limits limits);
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;
  ~FetchHttpClient() override;

  std::unique_ptr<HttpRequest> Get(const std::string& url) override;
  // The browser moves transfers on by itself; nothing to do here.
  void Poll() override {}

  size_t inFlight() const;

 private:
  struct Impl;
  class Transfer;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
