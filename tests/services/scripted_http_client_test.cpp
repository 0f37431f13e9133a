/*
 * Checks the scripted HTTP client that stands in for the network in tests. Outcomes are queued
 * before a Get or assigned to a request by index later, and become visible only at the next Poll.
 * Requests and client may be released in either order.
 */
#include "platform/services/scripted_http_client.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tg::ScriptedHttpClient;

TEST(ScriptedHttpClient, OutcomesAppearAtTheNextPoll) {
  ScriptedHttpClient http;
  // Queued outcomes go to the following Gets in order: the first gets the 200, the second the
  // failure.
  http.RespondNext(200, "first");
  http.FailNext();
  auto a = http.Get("https://a.test/1");
  auto b = http.Get("https://a.test/2");
  auto c = http.Get("https://a.test/3");  // nothing scripted: waits for the test
  EXPECT_EQ(http.requests(), (std::vector<std::string>{"https://a.test/1", "https://a.test/2", "https://a.test/3"}));
  EXPECT_FALSE(a->isDone());
  EXPECT_FALSE(b->isDone());

  http.Poll();
  EXPECT_TRUE(a->isDone());
  EXPECT_FALSE(a->isNetworkError());
  EXPECT_EQ(a->responseCode(), 200);
  EXPECT_EQ(a->body(), "first");
  EXPECT_TRUE(b->isDone());
  EXPECT_TRUE(b->isNetworkError());
  EXPECT_EQ(b->responseCode(), 0);
  EXPECT_FALSE(c->isDone());
  EXPECT_EQ(http.pending(), 1u);

  // The index counts all requests from zero, not just the pending ones, so the third Get is 2
  // although it is the only one waiting.
  http.Respond(2, 404, "missing");
  EXPECT_FALSE(c->isDone());
  http.Poll();
  EXPECT_TRUE(c->isDone());
  EXPECT_FALSE(c->isNetworkError());
  EXPECT_EQ(c->responseCode(), 404);

  http.Fail(2);  // already done: ignored
  http.Poll();
  EXPECT_EQ(c->responseCode(), 404);
  // Three requests were made, so 3 is one past the last index.
  EXPECT_THROW(http.Respond(3, 200), std::out_of_range);
}

TEST(ScriptedHttpClient, ReleasedRequestsAndClientsInAnyOrder) {
  auto http = std::make_unique<ScriptedHttpClient>();
  auto kept = http->Get("https://a.test/kept");
  http->Get("https://a.test/released").reset();
  // A released request keeps its index, so scripting an outcome for it must pass without effect.
  http->Fail(1);
  http->Respond(0, 200, "ok");
  http->Poll();
  EXPECT_EQ(kept->body(), "ok");
  http.reset();
  EXPECT_EQ(kept->responseCode(), 200);  // the request keeps its outcome
}

}  // namespace
