/*
 * Keeps an ad object's handlers and brings events to them: Post passes an event to the main thread
 * with only a weak reference, and Raise runs the matching handlers there unless the object has
 * been destroyed.
 */
#include "platform/services/ads_sdk.h"

namespace tg {

void AdObject::Subscribe(AdEvent event, AdHandler handler) {
  if (handler) handlers_.emplace_back(event, std::make_shared<AdHandler>(std::move(handler)));
}

std::vector<AdEvent> AdObject::subscriptions() const {
  std::vector<AdEvent> events;
  for (const auto& entry : handlers_) events.push_back(entry.first);
  return events;
}

void AdObject::Post(AdEvent event, AdEventArgs args) {
  if (destroyed()) return;
  if (!poster_) {
    Raise(event, args);
    return;
  }
  poster_([weak = weak_from_this(), event, args = std::move(args)] {
    if (std::shared_ptr<AdObject> self = weak.lock()) self->Raise(event, args);
  });
}

void AdObject::Raise(AdEvent event, const AdEventArgs& args) {
  if (destroyed()) return;
  // The list may change under a handler (destroyed, replaced): run the ones subscribed now.
  std::vector<std::shared_ptr<AdHandler>> due;
  for (const auto& [e, handler] : handlers_)
    if (e == event) due.push_back(handler);
  // A handler may release the last owner, so the object is held until the loop ends.
  std::shared_ptr<AdObject> keepAlive = weak_from_this().lock();
  for (const auto& handler : due) {
    if (destroyed()) break;
    (*handler)(*this, args);
  }
}

bool AdObject::destroyed() const {
  std::lock_guard lock(mutex_);
  return destroyed_;
}

void AdObject::MarkDestroyed() {
  {
    std::lock_guard lock(mutex_);
    destroyed_ = true;
  }
  // A handler running right now survives this, because Raise holds shared pointers of its own.
  handlers_.clear();
}

}  // namespace tg
