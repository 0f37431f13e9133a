#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: every request gets the same configurable reply, or
// the one set for its path.
//
//   tg::testing::LoopbackHttpServer server(404, "missing");
//   http.Get(server.url("/ping"));
//   ...
//   EXPECT_EQ(server.requestCount(), 1);
//
// It serves from its own thread on an ephemeral port and stops in its destructor. One request per
// connection ("Connection: close").
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tg::testing {

struct HttpReply {
  int status = 200;
  std::string body = "ok";
  // Extra header lines, e.g. {"Location", "/elsewhere"}.
  std::vector<std::pair<std::string, std::string>> headers;
  // False: no Content-Length, the body ends when the connection closes.
  bool sendLength = true;
  // Above zero: after the head, the body goes out one byte at a time, this far apart (100 ms at least).
  std::chrono::milliseconds trickle{0};
};

class LoopbackHttpServer {
 public:
  // Answers 200 "ok". Throws std::runtime_error when no socket can be set up.
  LoopbackHttpServer();
  LoopbackHttpServer(int status, std::string body);
  explicit LoopbackHttpServer(HttpReply reply);
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer();

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port><path>"
  std::string url(std::string_view path = "/") const;

  // The reply to requests received from now on.
  void SetReply(HttpReply reply);
  // The reply to requests for this path (the target without its query), over the one above.
  void SetReply(std::string path, HttpReply reply);
  // While held, requests are received and counted but not answered, like a server gone silent.
  // Releasing answers the waiting ones.
  void Hold(bool hold);

  // Complete requests received so far.
  int requestCount() const;
  // Their request targets in order, e.g. "/ping?x=1".
  std::vector<std::string> targets() const;
  // Waits until at least count requests were received; false on timeout.
  bool WaitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  struct Connection;
  void Serve();
  void AcceptAll();
  bool Step(Connection& c, short revents);
  // The reply's bytes for this target, and how far apart they go out.
  std::string ReplyText(const std::string& target, std::chrono::steady_clock::duration& trickle);

  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  uint16_t port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable received_;
  HttpReply reply_;
  std::map<std::string, HttpReply> routes_;
  bool hold_ = false;
  bool stop_ = false;
  std::vector<std::string> targets_;

  std::vector<Connection> connections_;  // server thread only
  std::thread thread_;
};

// An http://127.0.0.1:<port><path> address on which nothing listens (a port just bound and freed).
std::string UnusedLoopbackUrl(std::string_view path = "/");

}  // namespace tg::testing
