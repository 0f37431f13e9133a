/*
 * Hands out requests that share a state with the client, which fills it from scripted outcomes.
 * Get takes the oldest queued outcome if there is one; otherwise Respond or Fail sets it later by
 * index. Either way the outcome stays hidden until Poll moves it into the fields a request reads.
 */
#include "platform/services/scripted_http_client.h"

#include <utility>

namespace tg {

class ScriptedHttpClient::Request final : public HttpRequest {
 public:
  explicit Request(std::shared_ptr<const State> state) : state_(std::move(state)) {}
  bool isDone() const override { return state_->done; }
  bool isNetworkError() const override { return state_->networkError; }
  long responseCode() const override { return state_->status; }
  const std::string& body() const override { return state_->body; }

 private:
  // Shared ownership keeps the answer readable after the client is gone.
  std::shared_ptr<const State> state_;
};

std::unique_ptr<HttpRequest> ScriptedHttpClient::Get(const std::string& url) {
  auto state = std::make_shared<State>();
  if (!next_.empty()) {
    state->scripted = std::move(next_.front());
    next_.pop_front();
  }
  // Both lists grow together, so one index names the same request in each.
  urls_.push_back(url);
  states_.push_back(state);
  return std::make_unique<Request>(std::move(state));
}

void ScriptedHttpClient::Poll() {
  for (const auto& state : states_) {
    if (state->done || !state->scripted) continue;
    Outcome& o = *state->scripted;
    state->done = true;
    state->networkError = o.networkError;
    state->status = o.networkError ? 0 : o.status;
    state->body = o.networkError ? std::string() : std::move(o.body);
    state->scripted.reset();
  }
}

void ScriptedHttpClient::RespondNext(long status, std::string body) {
  next_.push_back({false, status, std::move(body)});
}

void ScriptedHttpClient::FailNext() { next_.push_back({true, 0, {}}); }

void ScriptedHttpClient::Respond(size_t index, long status, std::string body) {
  Script(index, {false, status, std::move(body)});
}

void ScriptedHttpClient::Fail(size_t index) { Script(index, {true, 0, {}}); }

void ScriptedHttpClient::Script(size_t index, Outcome outcome) {
  State& state = *states_.at(index);
  // Until Poll runs, a second outcome replaces the first; after that the answer is fixed.
  if (!state.done) state.scripted = std::move(outcome);
}

size_t ScriptedHttpClient::pending() const {
  size_t n = 0;
  for (const auto& state : states_) n += state->done ? 0 : 1;
  return n;
}

}  // namespace tg
