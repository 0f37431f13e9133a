#include "platform/services/curl_http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <unordered_set>
#include <utility>

namespace tg {

namespace {

// curl_global_init is not thread-safe and must run before any other curl call; it is never undone,
// since other parts of the process may use curl too.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr const char* kProtocols = "http,https";

}  // namespace

class CurlHttpClient::Transfer final : public HttpTransfer {
 public:
  Transfer(Impl* owner, size_t maxBody) : HttpTransfer(maxBody), owner_(owner) {}
  ~Transfer() override;

  void Complete(CURLcode result, long code) {
    // Cut at the limit: the answer came, only its tail was left unread.
    if (result == CURLE_WRITE_ERROR && cut_) result = CURLE_OK;
    if (result == CURLE_OK)
      Answered(code);
    else
      Failed();
  }

  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    if (t.Append(data, bytes)) return bytes;
    // Kept what fits; ends the transfer (returning less than given aborts it with CURLE_WRITE_ERROR).
    t.cut_ = true;
    return 0;
  }

  Impl* owner_;           // null once the client is gone
  CURL* easy_ = nullptr;  // while in flight

 private:
  bool cut_ = false;  // the body reached the limit
};

struct CurlHttpClient::Impl {
  explicit Impl(Limits l) : limits(l) {
    InitCurlOnce();
    multi = curl_multi_init();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  ~Impl() {
    for (Transfer* t : live) {
      if (t->easy_) {
        Detach(*t);
        t->Complete(CURLE_ABORTED_BY_CALLBACK, 0);
      }
      t->owner_ = nullptr;
    }
    if (multi) curl_multi_cleanup(multi);
  }

  bool Start(Transfer& t, const std::string& url) {
    if (!multi || url.empty()) return false;
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    if (!Configure(easy, t, url) || curl_multi_add_handle(multi, easy) != CURLM_OK) {
      curl_easy_cleanup(easy);
      return false;
    }
    t.easy_ = easy;
    return true;
  }

  bool Configure(CURL* easy, Transfer& t, const std::string& url) const {
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects) == CURLE_OK;
    // No SIGALRM for resolver timeouts: signals would land on a random thread of the game.
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_TIMEOUT, limits.totalSeconds) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PRIVATE, &t) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, "tagalong") == CURLE_OK;
    return ok;
  }

  void Detach(Transfer& t) {
    curl_multi_remove_handle(multi, t.easy_);
    curl_easy_cleanup(t.easy_);
    t.easy_ = nullptr;
  }

  void Poll() {
    if (!multi) return;
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // msg is freed by curl_multi_remove_handle: read everything first.
      CURL* easy = msg->easy_handle;
      const CURLcode result = msg->data.result;
      char* priv = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
      long code = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
      auto* t = reinterpret_cast<Transfer*>(priv);
      Detach(*t);
      t->Complete(result, code);
    }
  }

  Limits limits;
  CURLM* multi = nullptr;
  std::unordered_set<Transfer*> live;  // every request not yet released
};

CurlHttpClient::Transfer::~Transfer() {
  if (!owner_) return;
  // Releasing a request in flight cancels it.
  if (easy_) owner_->Detach(*this);
  owner_->live.erase(this);
}

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Limits{}) {}

CurlHttpClient::CurlHttpClient(Limits limits) : impl_(std::make_unique<Impl>(limits)) {}

CurlHttpClient::~CurlHttpClient() = default;

std::unique_ptr<HttpRequest> CurlHttpClient::Get(const std::string& url) {
  auto t = std::make_unique<Transfer>(impl_.get(), impl_->limits.maxBodyBytes);
  impl_->live.insert(t.get());
  if (!impl_->Start(*t, url)) t->Complete(CURLE_URL_MALFORMAT, 0);
  return t;
}

void CurlHttpClient::Poll() { impl_->Poll(); }

size_t CurlHttpClient::inFlight() const { return CountInFlight(impl_->live); }

}  // namespace tg
