/*
 * Runs the curl-based HTTP client against servers on the loopback interface and checks how each
 * transfer ends. A request advances while the test calls Poll in a loop, and its result is read
 * once it reports being done. The tests draw the line between a response and a network error: a
 * whole answer counts as a response whatever its status, while refused schemes, failed
 * connections, stalls, missed deadlines and a destroyed client count as errors. Servers that hold
 * back or trickle their answers keep a transfer open long enough to cancel it or let it time out.
 */
#include "platform/services/curl_http_client.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/loopback_http_server.h"

namespace {

using namespace std::chrono_literals;
using tg::CurlHttpClient;
using tg::HttpRequest;
using tg::testing::HttpReply;
using tg::testing::LoopbackHttpServer;

// Polls as the frame loop would until done holds; false if it took longer than the timeout.
template <class Done>
bool PollUntil(tg::HttpClient& http, Done done, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the first Poll, so one that already holds returns without
  // driving the client. The deadline is looked at only between polls and cannot interrupt a Poll
  // that blocks.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    http.Poll();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

bool PollUntilDone(tg::HttpClient& http, const HttpRequest& r) {
  return PollUntil(http, [&] { return r.isDone(); });
}

TEST(CurlHttpClient, AnyWholeResponseIsCompletedNotANetworkError) {
  struct Case {
    int status;
    std::string body;
  };
  const Case cases[] = {{200, "hello"}, {404, "not here"}, {500, "broken"}, {503, ""}};
  // One client serves all the cases, so a finished transfer must not disturb the next one.
  CurlHttpClient http;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    LoopbackHttpServer server(c.status, c.body);
    auto r = http.Get(server.url("/ping?x=1"));
    // Holds even with a server close by, because nothing has called Poll yet.
    EXPECT_FALSE(r->isDone());
    ASSERT_TRUE(PollUntilDone(http, *r));
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_EQ(r->responseCode(), c.status);
    EXPECT_EQ(r->body(), c.body);
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/ping?x=1"});
  }
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST(CurlHttpClient, NobodyListeningIsANetworkError) {
  CurlHttpClient http;
  auto r = http.Get(tg::testing::UnusedLoopbackUrl("/ping"));
  ASSERT_TRUE(PollUntilDone(http, *r));
  EXPECT_TRUE(r->isNetworkError());
  EXPECT_EQ(r->responseCode(), 0);
  EXPECT_TRUE(r->body().empty());
}

TEST(CurlHttpClient, OnlyHttpAndHttpsAreFetched) {
  LoopbackHttpServer server;
  // The refused addresses name a port where a server really listens. A client that tried one of
  // those schemes would connect and show up in the request count at the end.
  const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
  const std::string refused[] = {
      "file:///etc/passwd",
      "ftp://" + hostPort + "/",
      "dict://" + hostPort + "/",
      "gopher://" + hostPort + "/",
      "",
      "no scheme at all",
      "http://",
      "http://[::1",
  };
  CurlHttpClient http;
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    std::unique_ptr<HttpRequest> r;
    // A malformed address has to come back as a failed request, not as an exception. The pointer
    // is declared outside so that it survives the macro's block.
    ASSERT_NO_THROW(r = http.Get(url));
    ASSERT_TRUE(PollUntilDone(http, *r));
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_EQ(r->responseCode(), 0);
    EXPECT_TRUE(r->body().empty());
  }
  EXPECT_EQ(server.requestCount(), 0);
}

TEST(CurlHttpClient, FollowsHttpRedirectsButNotToOtherSchemesNorForever) {
  LoopbackHttpServer target(200, "arrived");
  LoopbackHttpServer hop({302, "", {{"Location", target.url("/final")}}});
  LoopbackHttpServer toFile({302, "", {{"Location", "file:///etc/passwd"}}});
  LoopbackHttpServer ftpServer;  // an FTP client would wait here for a greeting that never comes
  LoopbackHttpServer toFtp({302, "", {{"Location", "ftp://127.0.0.1:" + std::to_string(ftpServer.port()) + "/"}}});
  // The relative Location leads back to the same server, so every answer causes another redirect
  // until the client gives up.
  LoopbackHttpServer loop({302, "", {{"Location", "/again"}}});
  CurlHttpClient http;

  auto followed = http.Get(hop.url());
  auto toFileRequest = http.Get(toFile.url());
  auto toFtpRequest = http.Get(toFtp.url());
  auto looped = http.Get(loop.url());
  // All four transfers share one wait, so a redirect that hangs fails the test at the ten-second
  // default.
  ASSERT_TRUE(PollUntil(http, [&] {
    return followed->isDone() && toFileRequest->isDone() && toFtpRequest->isDone() && looped->isDone();
  }));

  EXPECT_FALSE(followed->isNetworkError());
  EXPECT_EQ(followed->responseCode(), 200);
  EXPECT_EQ(followed->body(), "arrived");
  EXPECT_EQ(target.targets(), std::vector<std::string>{"/final"});

  EXPECT_TRUE(toFileRequest->isNetworkError());
  EXPECT_TRUE(toFileRequest->body().empty());
  EXPECT_TRUE(toFtpRequest->isNetworkError());

  EXPECT_TRUE(looped->isNetworkError());
  EXPECT_EQ(loop.requestCount(), 6) << "the first request and five redirects";
}

// An answer is an answer however long: the connectivity check counts it. Memory stays bounded by
// cutting the body at the limit, and the transfer ends there instead of reading the rest.
TEST(CurlHttpClient, BodiesOverTheLimitAreCutNotRefused) {
  // 2 to the power of 20, or 1048576 bytes.
  const size_t limit = size_t{1} << 20;
  struct Case {
    const char* name;
    size_t size;
    bool sendLength;
    int status;
  };
  // The sizes sit on both sides of the limit. Without an announced length the client can learn
  // that a body is too long only by counting the bytes as they arrive.
  const Case cases[] = {
      {"exactly the limit", limit, true, 200},
      {"one byte over, announced", limit + 1, true, 200},
      {"one byte over, not announced", limit + 1, false, 200},
      {"far over, with an error status", 8 * limit, true, 503},
  };
  CurlHttpClient http;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server({c.status, std::string(c.size, 'b'), {}, c.sendLength});
    auto r = http.Get(server.url());
    ASSERT_TRUE(PollUntilDone(http, *r));
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_EQ(r->responseCode(), c.status);
    // A body of exactly 1048576 bytes stays whole; one of 1048577 or 8388608 bytes is cut to
    // 1048576 and keeps its status.
    EXPECT_EQ(r->body().size(), std::min(c.size, limit));
  }
}

TEST(CurlHttpClient, RequestsRunSideBySide) {
  LoopbackHttpServer server(200, "ok");
  CurlHttpClient http;
  std::vector<std::unique_ptr<HttpRequest>> requests;
  for (int i = 0; i < 12; ++i) requests.push_back(http.Get(server.url("/" + std::to_string(i))));
  // Requests count as in flight from Get on, before any Poll.
  EXPECT_EQ(http.inFlight(), 12u);
  ASSERT_TRUE(PollUntil(http, [&] { return http.inFlight() == 0; }));
  for (const auto& r : requests) {
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->body(), "ok");
  }
  EXPECT_EQ(server.requestCount(), 12);
}

TEST(CurlHttpClient, ReleasingARequestInFlightCancelsIt) {
  LoopbackHttpServer server(200, "late");
  // Held answers keep both transfers open, so neither can finish before one of them is released.
  server.Hold(true);
  CurlHttpClient http;
  auto kept = http.Get(server.url("/kept"));
  auto dropped = http.Get(server.url("/dropped"));
  // Waits until the server has seen both requests, so the release below hits a transfer under way
  // and not one still to be sent.
  ASSERT_TRUE(PollUntil(http, [&] { return server.requestCount() == 2; }));

  dropped.reset();
  // The count drops with the release itself, without a Poll in between.
  EXPECT_EQ(http.inFlight(), 1u);
  server.Hold(false);
  ASSERT_TRUE(PollUntilDone(http, *kept));
  EXPECT_EQ(kept->body(), "late");
  http.Poll();  // nothing left to report about the released one
}

TEST(CurlHttpClient, RequestOutlivingItsClientEndsAsANetworkError) {
  LoopbackHttpServer server;
  server.Hold(true);
  auto http = std::make_unique<CurlHttpClient>();
  auto r = http->Get(server.url());
  ASSERT_TRUE(PollUntil(*http, [&] { return server.requestCount() == 1; }));
  http.reset();
  // Nobody can poll any more, so the client's destructor has to settle the requests that are still
  // open.
  EXPECT_TRUE(r->isDone());
  EXPECT_TRUE(r->isNetworkError());
  // Releasing the request now must not reach back into the destroyed client.
  r.reset();
}

TEST(CurlHttpClient, ServerThatStopsSendingIsEventuallyANetworkError) {
  LoopbackHttpServer server;
  server.Hold(true);  // takes the request, never answers
  CurlHttpClient::Limits limits;
  // One second stays well below the ten that PollUntilDone allows, so the client's own limit ends
  // the wait.
  limits.stallSeconds = 1;
  CurlHttpClient http(limits);
  auto r = http.Get(server.url());
  ASSERT_TRUE(PollUntilDone(http, *r));
  EXPECT_TRUE(r->isNetworkError());
  EXPECT_EQ(server.requestCount(), 1);
}

TEST(CurlHttpClient, ServerThatTricklesMissesTheOverallDeadline) {
  // A byte every 200 ms never stalls the transfer, and the reply would take over a minute whole.
  HttpReply reply;
  // 400 bytes at 200 ms each would take 80 seconds, far beyond the two-second total set below.
  reply.body = std::string(400, 't');
  reply.trickle = 200ms;
  LoopbackHttpServer server(reply);
  CurlHttpClient::Limits limits;
  limits.totalSeconds = 2;
  CurlHttpClient http(limits);
  const auto start = std::chrono::steady_clock::now();
  auto r = http.Get(server.url());
  ASSERT_TRUE(PollUntilDone(http, *r));
  EXPECT_TRUE(r->isNetworkError());
  // Bytes had been arriving, but a transfer that fails exposes no partial body.
  EXPECT_TRUE(r->body().empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(CurlHttpClient, TricklingReplyWithinTheDeadlineArrivesWhole) {
  HttpReply reply;
  reply.body = "slow";
  // Four bytes at 100 ms each take about 0.4 seconds, so slowness alone must not fail a request
  // under the default limits.
  reply.trickle = 100ms;
  LoopbackHttpServer server(reply);
  CurlHttpClient http;
  auto r = http.Get(server.url());
  ASSERT_TRUE(PollUntilDone(http, *r));
  EXPECT_FALSE(r->isNetworkError());
  EXPECT_EQ(r->body(), "slow");
}

}  // namespace
