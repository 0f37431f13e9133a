#include "platform/web/fetch_http_client.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <unordered_set>

#include "platform/services/browser.h"

namespace tg {

class FetchHttpClient::Transfer final : public HttpTransfer {
 public:
  Transfer(Impl* owner, size_t maxBody) : HttpTransfer(maxBody), owner_(owner) {}
  ~Transfer() override;

  void Fail() { Failed(); }

  // Called by the browser, between frames.
  static void Finished(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    t->fetch_ = nullptr;
    // Status 0: no answer (unreachable, timed out, or hidden by the browser for want of CORS headers).
    if (f->status == 0) {
      t->Fail();
    } else {
      if (f->data && f->numBytes > 0) t->Append(f->data, static_cast<size_t>(f->numBytes));
      t->Answered(f->status);
    }
    emscripten_fetch_close(f);
  }

  Impl* owner_;                          // null once the client is gone
  emscripten_fetch_t* fetch_ = nullptr;  // while in flight
};

struct FetchHttpClient::Impl {
  explicit Impl(Limits l) : limits(l) {}
  ~Impl() {
    for (Transfer* t : live) {
      Cancel(*t);
      t->owner_ = nullptr;
    }
  }

  static void Cancel(Transfer& t) {
    if (!t.fetch_) return;
    emscripten_fetch_t* f = t.fetch_;
    t.fetch_ = nullptr;
    f->userData = nullptr;
    emscripten_fetch_close(f);  // aborts the transfer; no callback follows
    t.Fail();
  }

  bool Start(Transfer& t, const std::string& url) {
    if (!IsWebAddress(url)) return false;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // The browser has one timeout for the whole transfer: the overall deadline, as natively.
    attr.timeoutMSecs = static_cast<unsigned long>(limits.totalSeconds * 1000);
    attr.userData = &t;
    attr.onsuccess = &Transfer::Finished;
    attr.onerror = &Transfer::Finished;
    t.fetch_ = emscripten_fetch(&attr, url.c_str());
    return t.fetch_ != nullptr;
  }

  Limits limits;
  std::unordered_set<Transfer*> live;
};

FetchHttpClient::Transfer::~Transfer() {
  if (!owner_) return;
  Impl::Cancel(*this);
  owner_->live.erase(this);
}

FetchHttpClient::FetchHttpClient() : FetchHttpClient(Limits{}) {}
FetchHttpClient::FetchHttpClient(Limits limits) : impl_(std::make_unique<Impl>(limits)) {}
FetchHttpClient::~FetchHttpClient() = default;

std::unique_ptr<HttpRequest> FetchHttpClient::Get(const std::string& url) {
  auto t = std::make_unique<Transfer>(impl_.get(), impl_->limits.maxBodyBytes);
  impl_->live.insert(t.get());
  if (!impl_->Start(*t, url)) t->Fail();
  return t;
}

size_t FetchHttpClient::inFlight() const { return CountInFlight(impl_->live); }

}  // namespace tg
