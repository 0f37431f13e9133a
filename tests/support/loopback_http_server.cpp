/*
 * Answers HTTP requests from one background thread that polls a wake pipe, a listening socket and
 * the open connections. A connection goes from reading to writing, with a stop in between while
 * the server is held, and is closed once its reply is out. Test and server thread share the
 * replies, the recorded targets and the hold and stop flags under mutex_. The connections belong
 * to the server thread, and the destructor touches them after joining it. A byte in the pipe ends
 * a poll early after a flag change.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tg::testing {

namespace {

using Clock = std::chrono::steady_clock;

// At this limit the listening socket is left out of the poll, and further clients wait in the
// kernel's backlog.
constexpr size_t kMaxConnections = 32;
// Checked while the blank line after the request head is still missing, so a client that never
// sends it cannot grow the buffer without end.
constexpr size_t kMaxRequestBytes = 64 * 1024;
// A connection that makes no progress for this long is dropped (held ones excepted).
constexpr auto kIdleLimit = std::chrono::seconds(10);
// No descriptor signals that a trickled byte is due or a connection has gone idle, so poll returns
// at least this often to look at the clock.
constexpr int kPollMillis = 100;

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

// A bound loopback TCP socket on an ephemeral port; -1 on failure.
int BindLoopback(uint16_t& port) {
  // Non-blocking, because AcceptAll calls accept4 until it fails; on a blocking socket that last
  // call would stall the server thread.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Port 0 lets the kernel pick a free port, which getsockname then reads back.
  sockaddr_in addr = Loopback(0);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

struct LoopbackHttpServer::Connection {
  enum class Phase { Reading, Held, Writing, Done };
  int fd = -1;
  Phase phase = Phase::Reading;
  std::string in;
  std::string target;
  std::string out;
  size_t sent = 0;
  Clock::duration trickle{0};
  Clock::time_point nextSend = Clock::now();
  Clock::time_point lastProgress = Clock::now();

  bool wantsToWrite(Clock::time_point now) const { return phase == Phase::Writing && now >= nextSend; }
};

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(HttpReply{}) {}

LoopbackHttpServer::LoopbackHttpServer(int status, std::string body)
    : LoopbackHttpServer(HttpReply{status, std::move(body), {}, true}) {}

LoopbackHttpServer::LoopbackHttpServer(HttpReply reply) : reply_(std::move(reply)) {
  listenFd_ = BindLoopback(port_);
  int pipeFds[2] = {-1, -1};
  // A constructor that throws gets no destructor call, so the listening socket is closed by hand.
  // The pipe comes last and opens nothing when it fails.
  if (listenFd_ < 0 || ::listen(listenFd_, 16) != 0 || ::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    if (listenFd_ >= 0) ::close(listenFd_);
    throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  const char wake = 1;
  // Without this byte the thread would notice stop_ at the next poll timeout. A full pipe already
  // holds a wake-up, so the result can be ignored.
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &wake, 1);
  // Joined before the closing, as the thread uses the descriptors and connections_ without a lock.
  thread_.join();
  for (Connection& c : connections_) ::close(c.fd);
  ::close(listenFd_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// A held request picks its reply on release, so a reply set before then applies to it too.
void LoopbackHttpServer::SetReply(HttpReply reply) {
  std::lock_guard lock(mutex_);
  reply_ = std::move(reply);
}

void LoopbackHttpServer::SetReply(std::string path, HttpReply reply) {
  std::lock_guard lock(mutex_);
  routes_[std::move(path)] = std::move(reply);
}

void LoopbackHttpServer::Hold(bool hold) {
  {
    std::lock_guard lock(mutex_);
    hold_ = hold;
  }
  const char wake = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &wake, 1);
}

int LoopbackHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(targets_.size());
}

std::vector<std::string> LoopbackHttpServer::targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

// The count covers the server's whole life, so requests that came before this call can satisfy it
// at once.
bool LoopbackHttpServer::WaitForRequests(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return received_.wait_for(lock, timeout, [&] { return static_cast<int>(targets_.size()) >= count; });
}

std::string LoopbackHttpServer::ReplyText(const std::string& target, Clock::duration& trickle) {
  std::lock_guard lock(mutex_);
  // The query is cut off for the lookup: "/ping?x=1" finds the route "/ping".
  const auto route = routes_.find(target.substr(0, target.find('?')));
  const HttpReply& reply = route == routes_.end() ? reply_ : route->second;
  trickle = reply.trickle;
  std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  if (reply.sendLength) text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
  text += "Connection: close\r\n\r\n";
  text += reply.body;
  return text;
}

void LoopbackHttpServer::Serve() {
  std::vector<pollfd> fds;
  for (;;) {
    bool hold = false;
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      hold = hold_;
    }
    for (Connection& c : connections_) {
      if (c.phase == Connection::Phase::Held && !hold) {
        c.out = ReplyText(c.target, c.trickle);
        c.phase = Connection::Phase::Writing;
        // Without this reset, a connection held for over ten seconds would count as idle as soon
        // as it leaves Held.
        c.lastProgress = Clock::now();
      }
    }

    fds.clear();
    fds.push_back({wakeRead_, POLLIN, 0});
    // poll ignores a negative descriptor, which keeps slot 1 in place when the server is full.
    fds.push_back({connections_.size() < kMaxConnections ? listenFd_ : -1, POLLIN, 0});
    const auto before = Clock::now();
    for (const Connection& c : connections_) {
      // A trickling reply waits for its next byte without asking to write.
      const short events = c.phase == Connection::Phase::Writing ? (c.wantsToWrite(before) ? POLLOUT : 0) : POLLIN;
      fds.push_back({c.fd, events, 0});
    }
    if (::poll(fds.data(), fds.size(), kPollMillis) < 0 && errno != EINTR) return;

    if (fds[0].revents) {
      char drain[64];
      // Emptied to the last byte, since poll would otherwise report the pipe readable again at
      // once and the loop would spin.
      while (::read(wakeRead_, drain, sizeof drain) > 0) {
      }
    }
    // Connections first: fds lines up with connections_ only until AcceptAll adds to it.
    const auto now = Clock::now();
    for (size_t i = 0; i < connections_.size(); ++i) {
      Connection& c = connections_[i];
      const bool alive = Step(c, fds[i + 2].revents);
      const bool idle = c.phase != Connection::Phase::Held && now - c.lastProgress > kIdleLimit;
      if (!alive || idle) {
        ::close(c.fd);
        // Marked here and erased after the loop, as erasing now would shift the indices that match
        // fds.
        c.phase = Connection::Phase::Done;
      }
    }
    std::erase_if(connections_, [](const Connection& c) { return c.phase == Connection::Phase::Done; });
    if (fds[1].revents) AcceptAll();
  }
}

void LoopbackHttpServer::AcceptAll() {
  while (connections_.size() < kMaxConnections) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    Connection c;
    c.fd = fd;
    connections_.push_back(std::move(c));
  }
}

// Moves one connection on; false when it is finished or broken.
bool LoopbackHttpServer::Step(Connection& c, short revents) {
  if (revents == 0) return true;
  if (c.phase == Connection::Phase::Writing) {
    // A trickle sends the head at once, then the body byte by byte.
    const size_t head = c.out.find("\r\n\r\n") + 4;
    // With a 60-byte head and the body "ok", a trickle sends up to byte 60, then 61, then 62;
    // without one, all that is left is tried.
    const size_t end = c.trickle == Clock::duration::zero() ? c.out.size() : c.sent < head ? head : c.sent + 1;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which
    // would end the test process.
    const ssize_t n = ::send(c.fd, c.out.data() + c.sent, end - c.sent, MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    c.sent += static_cast<size_t>(n);
    c.lastProgress = Clock::now();
    if (c.sent >= head) c.nextSend = c.lastProgress + c.trickle;
    if (c.sent < c.out.size()) return true;
    ::shutdown(c.fd, SHUT_WR);
    return false;
  }
  char buf[4096];
  const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;                             // the client went away
  if (c.phase == Connection::Phase::Held) return true;  // whatever else it sends is ignored
  c.in.append(buf, static_cast<size_t>(n));
  c.lastProgress = Clock::now();
  if (c.in.find("\r\n\r\n") == std::string::npos) return c.in.size() <= kMaxRequestBytes;

  // "GET /target HTTP/1.1"
  const size_t start = c.in.find(' ');
  const size_t end = start == std::string::npos ? start : c.in.find(' ', start + 1);
  // For "GET /ping?x=1 HTTP/1.1" start is 3 and end 13, so 9 characters from position 4 are taken.
  // Without two spaces the target is empty, and the request still counts.
  const std::string target = end == std::string::npos ? std::string() : c.in.substr(start + 1, end - start - 1);
  c.target = target;
  bool hold = false;
  {
    std::lock_guard lock(mutex_);
    // Recorded before any reply byte goes out, so a client that has its answer finds its request
    // counted.
    targets_.push_back(target);
    hold = hold_;
  }
  received_.notify_all();
  if (hold) {
    c.phase = Connection::Phase::Held;
  } else {
    c.out = ReplyText(target, c.trickle);
    c.phase = Connection::Phase::Writing;
  }
  return true;
}

// The socket is bound but never listens, so after the close a connection to its port is refused as
// long as no other socket takes that port.
std::string UnusedLoopbackUrl(std::string_view path) {
  uint16_t port = 0;
  const int fd = BindLoopback(port);
  if (fd < 0) throw std::runtime_error("cannot bind a loopback socket");
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

}  // namespace tg::testing
