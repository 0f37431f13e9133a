#pragma once
// What both HTTP clients (libcurl natively, the browser's fetch) share: their limits, and a
// request's answer as it comes in, kept to the body limit.
#include <cstddef>
#include <string>
#include <unordered_set>

#include "platform/services/http_client.h"

namespace tg {

struct HttpLimits {
  long connectTimeoutSeconds = 15;
  // A transfer slower than 1 byte/s for this long is given up.
  long stallSeconds = 30;
  // The whole request, redirects included, from its start: a server trickling bytes gets no longer.
  long totalSeconds = 30;
  size_t maxBodyBytes = size_t{1} << 20;
  long maxRedirects = 5;
};

// A request's state: not done, then answered (a status and the body's first maxBody bytes) or
// failed (no status, no body).
class HttpTransfer : public HttpRequest {
 public:
  explicit HttpTransfer(size_t maxBody) : maxBody_(maxBody) {}
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  bool isDone() const override { return done_; }
  bool isNetworkError() const override { return networkError_; }
  long responseCode() const override { return code_; }
  const std::string& body() const override { return body_; }

 protected:
  // Keeps what fits; false when the body is cut at the limit (the rest is dropped).
  bool Append(const char* data, size_t bytes) {
    const size_t room = maxBody_ - body_.size();
    body_.append(data, bytes <= room ? bytes : room);
    return bytes <= room;
  }
  void Answered(long code) {
    done_ = true;
    networkError_ = false;
    code_ = code;
  }
  void Failed() {
    done_ = true;
    networkError_ = true;
    code_ = 0;
    std::string().swap(body_);  // a partial body means nothing
  }

 private:
  size_t maxBody_;
  std::string body_;
  long code_ = 0;
  bool done_ = false;
  bool networkError_ = false;
};

// Requests not done yet among a client's live ones.
template <class Transfer>
size_t CountInFlight(const std::unordered_set<Transfer*>& live) {
  size_t n = 0;
  for (const Transfer* t : live) n += t->isDone() ? 0 : 1;
  return n;
}

}  // namespace tg
