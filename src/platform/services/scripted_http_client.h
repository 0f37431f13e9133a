#pragma once
// The HTTP test double: every request waits until the test decides its outcome.
//
//   ScriptedHttpClient http;
//   http.RespondNext(200, "ok");           // for the next request made
//   auto r = http.Get("https://a.test/");  // recorded in requests()
//   http.Poll();                           // outcomes become visible here, like real progress
//
// A request stays pending until scripted; an outcome set for a request made or yet to come becomes
// visible at the next Poll. Requests and client may be released in any order.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/http_client.h"

namespace tg {

class ScriptedHttpClient final : public HttpClient {
 public:
  std::unique_ptr<HttpRequest> Get(const std::string& url) override;
  void Poll() override;

  // Every URL asked for, in order; the index is the one Respond and Fail take.
  const std::vector<std::string>& requests() const { return urls_; }

  // Outcomes for the next requests to be made, taken in order.
  void RespondNext(long status, std::string body = {});
  void FailNext();
  // The outcome of a request already made. Ignored once that request is done.
  // Throws std::out_of_range for an index never made.
  void Respond(size_t index, long status, std::string body = {});
  void Fail(size_t index);

  // Requests made and not done yet (released ones included).
  size_t pending() const;

 private:
  struct Outcome {
    bool networkError = false;
    long status = 0;
    std::string body;
  };
  struct State {
    std::optional<Outcome> scripted;  // waiting for the next Poll
    bool done = false;
    bool networkError = false;
    long status = 0;
    std::string body;
  };
  class Request;

  void Script(size_t index, Outcome outcome);

  std::vector<std::string> urls_;
  std::vector<std::shared_ptr<State>> states_;
  std::deque<Outcome> next_;
};

}  // namespace tg
