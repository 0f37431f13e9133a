/*
 * Loads ads, shows one at a time and tells the game what happens through events. Once Attach has
 * registered it, Tick runs in every frame: it polls the loads, adds real time to the ad on screen
 * and refreshes its views. Ad objects keep their own load state and pass loading and showing on to
 * one shared Impl, which refers to them only weakly. The ad on screen lives apart from them, with
 * its own copy of the creative. Attach has to come before ad objects are made, because each takes
 * its way of posting events at construction.
 */
#include "platform/services/ads_client.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/utf8.h"
#include "platform/services/browser.h"
#include "platform/services/http_client.h"
#include "platform/ui/picture.h"

namespace tg {
namespace {

// What the layer is drawn with, in the canvas's reference units (a portrait 1080 x 1920).
constexpr Vec4 kBackdrop{0.03f, 0.04f, 0.07f, 0.97f};
constexpr Vec4 kCreativeCard{0.95f, 0.95f, 0.97f, 1.0f};
constexpr Vec4 kHouseArt{0.2f, 0.5f, 0.95f, 1.0f};
constexpr Vec4 kInk{0.08f, 0.08f, 0.1f, 1.0f};
constexpr Vec4 kMuted{0.75f, 0.78f, 0.85f, 1.0f};
constexpr Vec4 kCloseColour{0.25f, 0.27f, 0.33f, 1.0f};
constexpr Vec4 kLinkColour{0.25f, 0.75f, 0.35f, 1.0f};

// Works byte by byte, so "é" in UTF-8 becomes %C3%A9 and a space %20. The unsigned char matters:
// std::isalnum is undefined for negative values, and %02X would print a sign-extended number.
std::string PercentEncoded(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// The fragment is dropped first, since a query placed behind '#' would not be sent to the server.
// With the unit "a b", "/x?k=1#top" becomes "/x?k=1&ad_unit_id=a%20b".
std::string WithAdUnit(const std::string& url, const std::string& adUnitId) {
  const size_t hash = url.find('#');
  const std::string base = url.substr(0, hash);
  return base + (base.find('?') == std::string::npos ? "?" : "&") + "ad_unit_id=" + PercentEncoded(adUnitId);
}

bool Ok(const HttpRequest& r, std::string& why) {
  if (r.isNetworkError()) {
    why = "ad server not reachable";
    return false;
  }
  if (r.responseCode() < 200 || r.responseCode() > 299) {
    why = "ad server answered HTTP " + std::to_string(r.responseCode());
    return false;
  }
  return true;
}

}  // namespace

std::string AdText(std::string_view text, size_t maxChars) {
  const std::u32string cps = DecodeUtf8(text);
  std::string out;
  for (size_t i = 0; i < cps.size() && i < maxChars; ++i) {
    // The ellipsis takes the last allowed place: with maxChars 5, "abcdefg" gives "abcd…", while
    // "abcde" fits and stays whole.
    if (i + 1 == maxChars && cps.size() > maxChars) {
      AppendUtf8(out, U'…');
      break;
    }
    const char32_t c = cps[i];
    AppendUtf8(out, c < 0x20 || (c >= 0x7F && c < 0xA0) ? U' ' : c);
  }
  return out;
}

// The first failed check ends the parse, so out may be half filled when this returns false.
// Advance therefore parses into a local creative and moves it into the slot only on success.
bool ParseCreative(const std::string& body, AdCreative& out, std::string& imageUrl, std::string& why) {
  // Without exceptions a malformed body gives a discarded value, which the next test refuses
  // together with valid JSON of another kind, such as an array.
  const nlohmann::json doc = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    why = "ad server answer is not a JSON object";
    return false;
  }
  auto text = [&](const char* key, std::string& into) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string() || it->get<std::string>().empty()) {
      why = std::string("ad server answer lacks a text \"") + key + "\"";
      return false;
    }
    into = it->get<std::string>();
    return true;
  };
  if (!text("title", out.title) || !text("body", out.body) || !text("click_url", out.clickUrl)) return false;
  out.title = AdText(out.title, kMaxAdTitleChars);
  out.body = AdText(out.body, kMaxAdBodyChars);
  if (!IsWebAddress(out.clickUrl)) {
    why = "click_url is not an http or https address";
    return false;
  }
  auto seconds = doc.find("seconds");
  // The range is tested before the cast to int: 4294967301 would otherwise shrink to 5 and pass. A
  // fraction such as 5.0 is refused too, as it is not an integer in JSON.
  if (seconds == doc.end() || !seconds->is_number_integer() || seconds->get<int64_t>() < kMinAdSeconds ||
      seconds->get<int64_t>() > kMaxAdSeconds) {
    why =
        "seconds must be a whole number from " + std::to_string(kMinAdSeconds) + " to " + std::to_string(kMaxAdSeconds);
    return false;
  }
  out.seconds = static_cast<int>(seconds->get<int64_t>());
  imageUrl.clear();
  if (auto image = doc.find("image"); image != doc.end() && !image->is_null()) {
    if (!image->is_string() || !IsWebAddress(image->get<std::string>())) {
      why = "image is not an http or https address";
      return false;
    }
    imageUrl = image->get<std::string>();
  }
  return true;
}

namespace {

// The views of the ad on screen, in one scene.
struct Layer {
  // The pointers below belong to that scene and may be followed only while loadsDone() still gives
  // this number.
  int sceneLoad = -1;  // which load of the scene they were built in
  GameObject* root = nullptr;
  Text* countdown = nullptr;
  GameObject* close = nullptr;
};

GameObject& UiNode(Scene& scene, const char* name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                   Vec2 size) {
  GameObject& o = scene.CreateObject(name, parent);
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
  return o;
}

// A countdown's words with its seconds in the place of "{}".
std::string Countdown(const std::string& form, int seconds) {
  // Only the first "{}" is replaced: "Close in {}" with 3 gives "Close in 3".
  const size_t at = form.find("{}");
  if (at == std::string::npos) return form;
  return form.substr(0, at) + std::to_string(seconds) + form.substr(at + 2);
}

// Anchored at the middle of its parent, so the positions in Build are offsets from there, with
// larger y higher up. The reference lets the caller set more, such as minFontSize.
Text& Label(Scene& scene, const char* name, GameObject* parent, Vec2 position, Vec2 size, const std::string& s,
            float fontSize, Vec4 colour) {
  Text& t = UiNode(scene, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size).AddComponent<Text>();
  t.text = s;
  t.fontSize = fontSize;
  t.color = colour;
  return t;
}

Image& Shape(GameObject& o, Vec4 colour, const char* sprite) {
  Image& image = o.AddComponent<Image>();
  image.color = colour;
  image.sprite = sprite;
  return image;
}

}  // namespace

// One ad object's life: loading, loaded, shown (used up), failed or destroyed.
class AdSlot {
 public:
  virtual ~AdSlot() = default;
  virtual AdObject& object() = 0;

  bool rewarded = false;
  // Turned on by Filled alone; a show, a new load, a failure or Destroy turns it off. It and
  // loading are not true together.
  bool loaded = false;
  bool loading = false;
  bool destroyed = false;
  double fillIn = 0.0;                   // house fill: real seconds left
  std::unique_ptr<HttpRequest> request;  // the answer, then the picture
  // Tells which answer request now holds: false for the JSON, true for the picture.
  bool fetchingImage = false;
  AdCreative creative;
};

// What an ad object asks of its client.
class SlotHost {
 public:
  virtual ~SlotHost() = default;
  virtual void Load(AdSlot& slot) = 0;
  virtual void Show(AdSlot& slot) = 0;
};

// Holds the state that all ad objects share. They reach it through a plain SlotHost reference, so
// LoadAd and Show must not be called on them once the client is gone.
struct AdsClient::Impl final : SlotHost {
  AdsClientConfig config;
  HttpClient* http = nullptr;
  Browser* browser = nullptr;
  Engine* engine = nullptr;
  // Shared by all slots, so ads loaded side by side take turns through the inventory.
  size_t nextHouseAd = 0;
  std::vector<std::weak_ptr<AdSlot>> slots;

  // The ad on screen.
  struct Showing {
    std::weak_ptr<AdSlot> slot;  // raises nothing once its owner let it go
    bool rewarded = false;
    // A copy, so what is on screen stays the same when the owner lets the object go or loads it
    // again.
    AdCreative creative;
    double watched = 0.0;
    bool earned = false;
  };
  std::optional<Showing> showing;
  Layer layer;

  // Asked once for each ad object, when it is made. Without an engine the result is null, and
  // AdObject::Post then runs the handlers at once.
  AdObject::Poster Poster() {
    if (!engine) return nullptr;
    return [e = engine](std::function<void()> task) { e->Post(std::move(task)); };
  }

  template <class Base>
  std::shared_ptr<Base> Make(const std::string& adUnitId, bool rewarded);

  void Load(AdSlot& slot) override;
  // The state is settled before the event goes out, because without a poster the handlers run
  // inside Post and may start the next load right there. Filled keeps the same order.
  void Fail(AdSlot& slot, const std::string& why) {
    slot.loading = false;
    slot.loaded = false;
    slot.request.reset();
    slot.object().Post(AdEvent::FailedToLoad, {why, {}, 0.0});
  }
  void Filled(AdSlot& slot) {
    slot.loading = false;
    slot.loaded = true;
    slot.request.reset();
    slot.object().Post(AdEvent::Loaded);
  }
  void Advance(AdSlot& slot, double dt);
  void Show(AdSlot& slot) override;
  void Tick(double dt);
  bool closable() const {
    // The 1e-9 absorbs rounding in the summed frame times, so 2.9999999999 seconds count as the
    // full 3.
    return showing && (showing->rewarded || showing->watched + 1e-9 >= kInterstitialCloseSeconds);
  }
  bool Close();
  bool ClickThrough();
  void Post(AdEvent event, AdEventArgs args = {}) {
    if (!showing) return;
    if (auto slot = showing->slot.lock(); slot && !slot->destroyed) slot->object().Post(event, std::move(args));
  }
  // The layer in the scene now loaded, built when the scene has none; texts brought up to date.
  void Present();
  void Build(Scene& scene);
  void DropLayer();
};

namespace {

// What the game holds: Base brings the events, AdSlot the load state that Impl works on. Rewarded
// and interstitial ads share this code and differ by the flag that Make sets.
template <class Base>
class ClientAd final : public Base, public AdSlot {
 public:
  ClientAd(SlotHost& client, std::string adUnitId, AdObject::Poster poster)
      : Base(std::move(adUnitId), std::move(poster)), client_(client) {}
  AdObject& object() override { return *this; }
  void LoadAd(const AdRequest&) override {
    if (!destroyed) client_.Load(*this);
  }
  bool IsLoaded() const override { return loaded && !destroyed; }
  void Show() override {
    if (destroyed) return;
    client_.Show(*this);
  }
  // The flag stops later loads and shows, and MarkDestroyed silences the object for good,
  // including events already posted but not yet raised.
  void Destroy() override {
    destroyed = true;
    loaded = loading = false;
    request.reset();
    this->MarkDestroyed();
  }

 private:
  SlotHost& client_;
};

}  // namespace

template <class Base>
std::shared_ptr<Base> AdsClient::Impl::Make(const std::string& adUnitId, bool rewarded) {
  auto ad = std::make_shared<ClientAd<Base>>(*this, adUnitId, Poster());
  ad->rewarded = rewarded;
  // Dead entries are cleared out here, so the list does not keep growing as the game makes new
  // ads.
  std::erase_if(slots, [](const std::weak_ptr<AdSlot>& w) { return w.expired(); });
  // Shares ownership with ad but points at its AdSlot part, so the weak entry expires together
  // with the object.
  slots.push_back(std::shared_ptr<AdSlot>(ad, static_cast<AdSlot*>(ad.get())));
  return ad;
}

// Starts over: an ad already loaded is given up, even if the new load then fails. A call during a
// load changes nothing and posts no event. House and server loads that start well are finished
// later by Advance.
void AdsClient::Impl::Load(AdSlot& slot) {
  if (slot.loading) return;  // one load at a time
  slot.loaded = false;
  slot.loading = true;
  slot.request.reset();
  slot.fetchingImage = false;
  switch (config.source) {
    case AdsClientConfig::Source::Off:
      Fail(slot, "ads are off");
      return;
    case AdsClientConfig::Source::House:
      slot.fillIn = config.fillDelaySeconds;
      return;
    case AdsClientConfig::Source::Server:
      if (!http) {
        Fail(slot, "no network");
        return;
      }
      slot.request = http->Get(WithAdUnit(config.serverUrl, slot.object().adUnitId()));
      if (!slot.request) Fail(slot, "no network");
      return;
  }
}

// Takes a load one step further without waiting. A server load uses slot.request for up to two
// requests in turn, the JSON and then the picture it names.
void AdsClient::Impl::Advance(AdSlot& slot, double dt) {
  if (!slot.loading || slot.destroyed) return;
  if (config.source == AdsClientConfig::Source::House) {
    // With a delay of 1.5 and frames of 0.5 seconds this goes 1.0, 0.5, 0.0, and the third frame
    // fills the ad.
    slot.fillIn -= dt;
    if (slot.fillIn > 0.0) return;
    if (config.houseAds.empty()) return Fail(slot, "no fill");
    // The remainder wraps around: three house ads are picked as 0, 1, 2, 0. The empty list must be
    // ruled out first, as a remainder by zero is undefined.
    slot.creative = config.houseAds[nextHouseAd++ % config.houseAds.size()];
    return Filled(slot);
  }
  if (!slot.request || !slot.request->isDone()) return;
  std::string why;
  if (!Ok(*slot.request, why)) return Fail(slot, why);
  if (!slot.fetchingImage) {
    std::string imageUrl;
    AdCreative creative;
    if (!ParseCreative(slot.request->body(), creative, imageUrl, why)) return Fail(slot, why);
    slot.creative = std::move(creative);
    if (imageUrl.empty()) return Filled(slot);
    slot.fetchingImage = true;
    // http cannot be null here, since the answer just read came from a request that Load got from
    // it.
    slot.request = http->Get(imageUrl);
    if (!slot.request) Fail(slot, "no network");
    return;
  }
  slot.creative.image = DecodePng(slot.request->body(), &why);
  if (!slot.creative.image) return Fail(slot, "ad image: " + why);
  Filled(slot);
}

// Being refused because an ad is on screen leaves this slot loaded, so it can be shown later.
void AdsClient::Impl::Show(AdSlot& slot) {
  if (!slot.loaded || showing) {
    slot.object().Post(AdEvent::FailedToShow, {showing ? "another ad is on screen" : "no ad loaded", {}, 0.0});
    return;
  }
  slot.loaded = false;  // an ad is shown once
  // The slot arrives as a plain reference, so its weak pointer is found by comparing addresses in
  // slots.
  showing = Showing{};
  for (const auto& w : slots)
    if (auto s = w.lock(); s.get() == &slot) showing->slot = s;
  showing->rewarded = slot.rewarded;
  showing->creative = slot.creative;
  // Game time stops until Close, but the countdown goes on because Tick is fed real time.
  if (engine) engine->SetPaused(true);
  slot.object().Post(AdEvent::Opening);
  Present();
}

// Loads move on even while an ad is showing, so the next one can be ready when it closes.
void AdsClient::Impl::Tick(double dt) {
  // A copy: a handler run meanwhile may make ads (no handler runs inside this loop, but stay safe).
  std::vector<std::shared_ptr<AdSlot>> live;
  for (const auto& w : slots)
    if (auto s = w.lock()) live.push_back(std::move(s));
  for (const auto& s : live) Advance(*s, dt);
  if (!showing) return;
  showing->watched += dt;
  // earned makes this happen once per showing. With 5 seconds to watch and frames of 0.25, it is
  // the 20th Tick.
  if (showing->rewarded && !showing->earned && showing->watched + 1e-9 >= showing->creative.seconds) {
    showing->earned = true;
    Post(AdEvent::EarnedReward, {{}, "coins", 1.0});
  }
  Present();
}

// Post finds the slot through showing, so the reset must come after it. With an engine the Closed
// handlers run in a later frame, when showing is empty and they can show another ad.
bool AdsClient::Impl::Close() {
  if (!closable()) return false;
  DropLayer();
  Post(AdEvent::Closed);
  showing.reset();
  if (engine) engine->SetPaused(false);
  return true;
}

// The ad stays up and its time runs on. True only means that an ad was showing, with or without a
// browser to open the page.
bool AdsClient::Impl::ClickThrough() {
  if (!showing) return false;
  Post(AdEvent::LeavingApplication);
  if (browser) browser->Open(showing->creative.clickUrl);
  return true;
}

void AdsClient::Impl::DropLayer() {
  // After another scene load the root pointer may lead to a destroyed object, so it is then just
  // forgotten.
  if (engine && layer.root && engine->scene() && engine->scenes().loadsDone() == layer.sceneLoad)
    engine->scene()->Destroy(*layer.root);
  layer = Layer{};
}

void AdsClient::Impl::Present() {
  if (!showing || !engine) return;
  Scene* scene = engine->scene();
  if (!scene) return;
  // Show and each Tick come through here, so a newly loaded scene gets its layer by the next Tick.
  if (layer.sceneLoad != engine->scenes().loadsDone() || !layer.root) Build(*scene);
  // Rounded up, so the number does not reach 0 early: of 3 seconds with 0.4 watched, 2.6 shows as
  // 3. The 1e-9 keeps a leftover of 1.0000000001 from showing as 2.
  const int left = static_cast<int>(
      std::ceil((showing->rewarded ? showing->creative.seconds : kInterstitialCloseSeconds) - showing->watched - 1e-9));
  if (showing->rewarded)
    layer.countdown->text = showing->earned ? config.texts.rewardEarned : Countdown(config.texts.rewardIn, left);
  else
    layer.countdown->text = closable() ? "" : Countdown(config.texts.closeIn, left);
  layer.close->SetActive(closable());
}

void AdsClient::Impl::Build(Scene& scene) {
  // The old pointers are dropped without destroying anything, as they belong to an earlier scene.
  layer = Layer{};
  layer.sceneLoad = engine->scenes().loadsDone();
  const AdCreative& c = showing->creative;
  // A canvas of its own, made last: drawn over every other one and hit first.
  GameObject& root = UiNode(scene, "AdLayer", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  root.AddComponent<Canvas>();
  Shape(root, kBackdrop, "rect");  // catches every press that misses the controls
  layer.root = &root;

  Label(scene, "AdBadge", &root, {-380, 880}, {260, 70}, config.texts.badge, 40.0f, kMuted);
  layer.countdown = &Label(scene, "AdCountdown", &root, {60, 880}, {620, 80}, "", 46.0f, kMuted);
  GameObject& close = UiNode(scene, "AdClose", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {440, 880}, {130, 130});
  Shape(close, kCloseColour, "circle");
  // Goes through the same Close as the public method, so a press before the ad is closable does
  // nothing.
  close.AddComponent<Button>().onClick = Operation{"CloseAd", [this] { Close(); }};
  Label(scene, "Text", &close, {0, 6}, {130, 130}, "×", 96.0f, {1, 1, 1, 1});
  layer.close = &close;

  GameObject& card = UiNode(scene, "AdCreative", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {940, 1500});
  Shape(card, kCreativeCard, "rounded");
  card.AddComponent<Button>().onClick = Operation{"OpenAd", [this] { ClickThrough(); }};
  // Top to bottom inside the 1500-high card: picture, title (two lines at full size), body, button.
  GameObject& art = UiNode(scene, "AdImage", &card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 400}, {840, 580});
  if (c.image) {
    // Fitted into the frame, keeping its shape.
    const float scale =
        std::min(840.0f / static_cast<float>(c.image->width), 580.0f / static_cast<float>(c.image->height));
    // The smaller ratio wins: a 1000 x 500 picture gets min(0.84, 1.16) and becomes 840 x 420.
    // Smaller pictures are enlarged the same way.
    art.GetComponent<RectTransform>()->sizeDelta = {static_cast<float>(c.image->width) * scale,
                                                    static_cast<float>(c.image->height) * scale};
    Shape(art, {1, 1, 1, 1}, "rect").picture = c.image;
  } else {
    Shape(art, kHouseArt, "rounded");
    Label(scene, "Text", &art, {0, 0}, {780, 520}, c.title, 110.0f, {1, 1, 1, 1}).minFontSize = 40.0f;
  }
  // Taking each position as the middle of its node, the picture frame spans y 110 to 690, the
  // title -55 to 95, the body -420 to -80 and the button -660 to -510. Resizing one means checking
  // its neighbours.
  Label(scene, "AdTitle", &card, {0, 20}, {860, 150}, c.title, 56.0f, kInk).minFontSize = 30.0f;
  Label(scene, "AdBody", &card, {0, -250}, {860, 340}, c.body, 44.0f, kInk).minFontSize = 26.0f;
  GameObject& link = UiNode(scene, "AdLink", &card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -585}, {560, 150});
  Shape(link, kLinkColour, "rounded");
  Label(scene, "Text", &link, {0, 0}, {560, 150}, config.texts.more, 56.0f, {1, 1, 1, 1});
}

AdsClient::AdsClient(AdsClientConfig config, HttpClient* http, Browser* browser) : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  impl_->http = http;
  impl_->browser = browser;
}

// Defined here because unique_ptr can delete Impl only where its type is complete.
AdsClient::~AdsClient() = default;

void AdsClient::Attach(Engine& engine) {
  // A second system would add each frame's time twice.
  if (impl_->engine) return;
  impl_->engine = &engine;
  engine.AddSystem(FramePhase::Input, [impl = impl_.get()](Engine& e) { impl->Tick(e.time().realDeltaTime); });
}

void AdsClient::Initialize(std::function<void()> onComplete) {
  if (!onComplete) return;
  if (impl_->engine)
    impl_->engine->Post(std::move(onComplete));
  else
    onComplete();
}

std::shared_ptr<RewardedAd> AdsClient::CreateRewardedAd(const std::string& adUnitId) {
  return impl_->Make<RewardedAd>(adUnitId, true);
}

std::shared_ptr<InterstitialAd> AdsClient::CreateInterstitialAd(const std::string& adUnitId) {
  return impl_->Make<InterstitialAd>(adUnitId, false);
}

bool AdsClient::onScreen(AdOnScreen& out) const {
  if (!impl_->showing) return false;
  out.rewarded = impl_->showing->rewarded;
  out.watched = impl_->showing->watched;
  out.closable = impl_->closable();
  // The two differ for a rewarded ad, which is closable from the start but has its countdown over
  // only once the reward is earned.
  out.countdownOver = out.rewarded ? impl_->showing->earned : out.closable;
  return true;
}

bool AdsClient::Close() { return impl_->Close(); }
bool AdsClient::ClickThrough() { return impl_->ClickThrough(); }

}  // namespace tg
