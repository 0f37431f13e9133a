#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace tg {
namespace detail {

// The collision world's object for one collider. Lives as long as the collider (or the world).
struct ColliderProxy {
  Collider* collider = nullptr;
  uint32_t id = 0;   // never reused, so a pair key never names a newer collider
  size_t index = 0;  // position in the world's proxy list
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  ColliderShape shapeDesc;
  // What the pose was last taken from: the transform's world version, the collider's centre and the
  // object's lossy scale then. An unchanged version and centre mean an unchanged pose.
  uint64_t poseVersion = 0;
  Vec3 poseCenter{0.0f};
  Vec3 lossyScale{1.0f};
  bool inWorld = false;   // takes part: added to the collision world
  bool hasBody = false;   // its object carried a Rigidbody when it joined the world
  bool bodySeen = false;  // ... and as last looked up, at bodyGeneration
  uint64_t bodyGeneration = 0;
};

struct ColliderAccess {
  static ColliderProxy*& proxy(Collider& c) { return c.proxy_; }
};

}  // namespace detail

namespace {

using detail::ColliderAccess;
using detail::ColliderProxy;

// Bullet keeps contact points up to a few centimetres apart; only these count as touching.
constexpr float kTouchDistance = 1e-3f;
// Stands in for an unlimited ray: far beyond any city, short enough for float precision.
constexpr float kMaxRayDistance = 1e4f;

// Objects without a Rigidbody never pair with each other: the broadphase drops them at once.
constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kMovingMask = btBroadphaseProxy::AllFilter;
constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

ColliderProxy* ProxyOf(const btCollisionObject* object) {
  return object ? static_cast<ColliderProxy*>(object->getUserPointer()) : nullptr;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
  switch (s.kind) {
    case ColliderShape::Kind::Capsule:
      return std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.halfHeight);
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(s.radius);
    case ColliderShape::Kind::Box:
      break;
  }
  return std::make_unique<btBoxShape>(ToBt(s.halfExtents));
}

// The lossy scale comes from a matrix's column lengths, which wobble in the last bits while the
// object turns. Sizes this close are the same shape: a rebuild would drop the collider's pairs.
constexpr float kShapeTolerance = 1e-5f;

bool Close(float a, float b) { return std::fabs(a - b) <= kShapeTolerance * std::max(std::fabs(a), std::fabs(b)); }

bool SameShape(const ColliderShape& a, const ColliderShape& b) {
  return a.kind == b.kind && Close(a.halfExtents.x, b.halfExtents.x) && Close(a.halfExtents.y, b.halfExtents.y) &&
         Close(a.halfExtents.z, b.halfExtents.z) && Close(a.radius, b.radius) && Close(a.halfHeight, b.halfHeight);
}

bool Touching(const btPersistentManifold& m) {
  for (int i = 0; i < m.getNumContacts(); ++i)
    if (m.getContactPoint(i).getDistance() <= kTouchDistance) return true;
  return false;
}

enum class PairKind : uint8_t { Trigger, Collision };

struct Pair {
  uint64_t key = 0;  // lower id in the high half
  PairKind kind = PairKind::Trigger;
  ColliderProxy* a = nullptr;  // the lower id
  ColliderProxy* b = nullptr;

  bool operator<(const Pair& o) const { return key != o.key ? key < o.key : kind < o.kind; }
  bool operator==(const Pair& o) const { return key == o.key && kind == o.kind; }
};

struct Event {
  PairKind kind = PairKind::Trigger;
  bool enter = false;
  Collider* a = nullptr;  // nulled when the collider goes away during delivery
  Collider* b = nullptr;
};

void Call(Behaviour& b, PairKind kind, bool enter, Collider& other) {
  if (kind == PairKind::Trigger) {
    enter ? b.OnTriggerEnter(other) : b.OnTriggerExit(other);
    return;
  }
  Collision collision{other, other.gameObject()};
  enter ? b.OnCollisionEnter(collision) : b.OnCollisionExit(collision);
}

// Nearest hit that the game may see: the ignore-raycast layer is skipped. (Bullet itself already
// passes over a collider the ray starts inside.)
struct NearestVisibleHit : btCollisionWorld::ClosestRayResultCallback {
  NearestVisibleHit(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
    m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    m_collisionFilterMask = btBroadphaseProxy::AllFilter;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    const ColliderProxy* p = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return p && p->collider->gameObject().layer != GameObject::kIgnoreRaycastLayer;
  }
};

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {}

  // Bullet fills its contact pools up front, 4096 of each by default (4 MB resident); a city's
  // touching pairs are a few hundred, and past the pools Bullet allocates as it goes.
  static btDefaultCollisionConstructionInfo Pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }
  ~Impl();

  void Sync();
  void SyncOne(Collider& c);
  ColliderProxy& Create(Collider& c);
  void SetShape(ColliderProxy& p, const ColliderShape& desc);
  bool HasBody(ColliderProxy& p) const;
  void AddToWorld(ColliderProxy& p);
  void RemoveFromWorld(ColliderProxy& p);
  // Out of the world, its pairs forgotten without Exit events.
  void Leave(ColliderProxy& p);
  void Destroy(ColliderProxy& p);

  void Detect(std::vector<Pair>& out);
  void Diff(std::vector<Pair>& now);
  void Deliver();
  void DeliverSide(size_t event, bool firstSide);

  Engine& engine;
  btDefaultCollisionConfiguration config{Pools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};

  std::vector<std::unique_ptr<ColliderProxy>> proxies;
  uint32_t nextId = 1;
  uint64_t bodyGeneration = 1;
  size_t shapesBuilt = 0;
  std::vector<Pair> touching;  // sorted
  std::vector<Pair> scratch;
  std::vector<Event> events;  // of the step being delivered
  bool delivering = false;
  // Seen by the frame-phase system, which outlives this world inside the engine.
  std::shared_ptr<PhysicsWorld*> handle;
};

PhysicsWorld::Impl::~Impl() {
  for (auto& p : proxies) {
    if (p->inWorld) world.removeCollisionObject(&p->object);
    ColliderAccess::proxy(*p->collider) = nullptr;
  }
}

void PhysicsWorld::Impl::Sync() {
  Scene* scene = engine.scene();
  if (!scene) return;
  scene->ForEach<Collider>([this](Collider& c) { SyncOne(c); });
}

void PhysicsWorld::Impl::SyncOne(Collider& c) {
  ColliderProxy* existing = ColliderAccess::proxy(c);
  if (!c.isActiveAndEnabled()) {
    if (existing && existing->inWorld) Leave(*existing);
    return;
  }
  ColliderProxy& p = existing ? *existing : Create(c);

  const Transform& t = c.transform();
  const uint64_t version = t.worldVersion();
  const bool body = HasBody(p);
  if (p.inWorld && version == p.poseVersion && SameBits(c.center, p.poseCenter) && body == p.hasBody) {
    // Not moved: only the collider's own size fields may have changed.
    const ColliderShape desc = c.WorldShape(p.lossyScale);
    if (!SameShape(desc, p.shapeDesc)) {
      SetShape(p, desc);
      world.updateSingleAabb(&p.object);
    }
    return;
  }
  p.poseVersion = version;
  p.poseCenter = c.center;

  const glm::mat4 m = t.localToWorld();
  const Vec3 lossyScale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
  p.lossyScale = lossyScale;
  const Vec3 origin(m * Vec4(c.center, 1.0f));
  const Quat q = t.rotation();
  const float qLength = glm::length(q);
  if (!IsFinite(origin) || !IsFinite(lossyScale) || !std::isfinite(qLength) || qLength < 1e-6f) {
    if (p.inWorld) Leave(p);  // a broken transform takes no part rather than poisoning the broadphase
    return;
  }
  const Quat r = q / qLength;
  const btTransform pose(btQuaternion(r.x, r.y, r.z, r.w), ToBt(origin));

  bool moved = !(pose == p.object.getWorldTransform());
  const ColliderShape desc = c.WorldShape(lossyScale);
  if (!p.shape || !SameShape(desc, p.shapeDesc)) {
    SetShape(p, desc);
    moved = true;
  }
  if (moved) p.object.setWorldTransform(pose);

  if (p.inWorld && body != p.hasBody) RemoveFromWorld(p);  // its filter group changes
  p.hasBody = body;
  if (!p.inWorld)
    AddToWorld(p);
  else if (moved)
    world.updateSingleAabb(&p.object);
}

ColliderProxy& PhysicsWorld::Impl::Create(Collider& c) {
  auto p = std::make_unique<ColliderProxy>();
  p->collider = &c;
  p->id = nextId++;
  p->index = proxies.size();
  p->object.setUserPointer(p.get());
  p->object.setActivationState(DISABLE_DEACTIVATION);
  ColliderAccess::proxy(c) = p.get();
  proxies.push_back(std::move(p));
  return *proxies.back();
}

void PhysicsWorld::Impl::SetShape(ColliderProxy& p, const ColliderShape& desc) {
  std::unique_ptr<btCollisionShape> old = std::move(p.shape);
  p.shape = MakeShape(desc);
  ++shapesBuilt;
  p.shapeDesc = desc;
  p.object.setCollisionShape(p.shape.get());
  // The pairs' narrow-phase algorithms were chosen for the old shape.
  if (p.inWorld) broadphase.getOverlappingPairCache()->cleanProxyFromPairs(p.object.getBroadphaseHandle(), &dispatcher);
}

bool PhysicsWorld::Impl::HasBody(ColliderProxy& p) const {
  if (p.bodyGeneration != bodyGeneration) {
    p.bodyGeneration = bodyGeneration;
    p.bodySeen = p.collider->attachedRigidbody() != nullptr;
  }
  return p.bodySeen;
}

void PhysicsWorld::Impl::AddToWorld(ColliderProxy& p) {
  p.object.setCollisionFlags(p.hasBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
  world.addCollisionObject(&p.object, p.hasBody ? kMovingGroup : kStaticGroup, p.hasBody ? kMovingMask : kStaticMask);
  p.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(ColliderProxy& p) {
  world.removeCollisionObject(&p.object);
  p.inWorld = false;
}

void PhysicsWorld::Impl::Leave(ColliderProxy& p) {
  if (p.inWorld) RemoveFromWorld(p);
  std::erase_if(touching, [&p](const Pair& pair) { return pair.a == &p || pair.b == &p; });
}

void PhysicsWorld::Impl::Destroy(ColliderProxy& p) {
  Leave(p);
  Collider* c = p.collider;
  for (Event& e : events) {
    if (e.a == c) e.a = nullptr;
    if (e.b == c) e.b = nullptr;
  }
  ColliderAccess::proxy(*c) = nullptr;
  const size_t i = p.index;
  if (i + 1 != proxies.size()) {
    std::swap(proxies[i], proxies.back());
    proxies[i]->index = i;
  }
  proxies.pop_back();  // destroys p
}

void PhysicsWorld::Impl::Detect(std::vector<Pair>& out) {
  // What performDiscreteCollisionDetection does, minus recomputing every AABB: moved objects
  // already had theirs updated during the sync.
  world.computeOverlappingPairs();
  dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), world.getDispatchInfo(), &dispatcher);

  out.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
    if (!Touching(m)) continue;
    ColliderProxy* a = ProxyOf(m.getBody0());
    ColliderProxy* b = ProxyOf(m.getBody1());
    if (!a || !b || (!a->hasBody && !b->hasBody)) continue;
    if (&a->collider->gameObject() == &b->collider->gameObject()) continue;
    if (a->id > b->id) std::swap(a, b);
    const PairKind kind = a->collider->isTrigger || b->collider->isTrigger ? PairKind::Trigger : PairKind::Collision;
    out.push_back(Pair{(uint64_t{a->id} << 32) | b->id, kind, a, b});
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PhysicsWorld::Impl::Diff(std::vector<Pair>& now) {
  events.clear();
  // Ended pairs first: a car whose zone one pedestrian leaves as another enters stays blocked.
  for (const Pair& p : touching)
    if (!std::binary_search(now.begin(), now.end(), p))
      events.push_back(Event{p.kind, false, p.a->collider, p.b->collider});
  for (const Pair& p : now)
    if (!std::binary_search(touching.begin(), touching.end(), p))
      events.push_back(Event{p.kind, true, p.a->collider, p.b->collider});
  touching.swap(now);
}

void PhysicsWorld::Impl::Deliver() {
  struct Guard {
    Impl& w;
    ~Guard() {
      w.events.clear();
      w.delivering = false;
    }
  } guard{*this};
  delivering = true;
  for (size_t i = 0; i < events.size(); ++i) {
    DeliverSide(i, true);
    DeliverSide(i, false);
  }
}

void PhysicsWorld::Impl::DeliverSide(size_t event, bool firstSide) {
  auto self = [&]() { return firstSide ? events[event].a : events[event].b; };
  auto other = [&]() { return firstSide ? events[event].b : events[event].a; };
  if (!self() || !other()) return;
  const std::vector<Behaviour*> behaviours = self()->gameObject().GetComponents<Behaviour>();
  for (Behaviour* b : behaviours) {
    // Either collider gone means a handler tore its object down, and these behaviours with it.
    if (!self() || !other()) return;
    if (b->isActiveAndEnabled()) Call(*b, events[event].kind, events[event].enter, *other());
  }
}

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  impl_->handle = std::make_shared<PhysicsWorld*>(this);
  engine.SetModule<PhysicsWorld>(this);
  engine.AddSystem(FramePhase::Physics, [handle = impl_->handle](Engine&) {
    if (*handle) (*handle)->Step();
  });
}

PhysicsWorld::~PhysicsWorld() {
  *impl_->handle = nullptr;
  if (impl_->engine.module<PhysicsWorld>() == this) impl_->engine.SetModule<PhysicsWorld>(nullptr);
}

void PhysicsWorld::Step() {
  Impl& w = *impl_;
  if (w.delivering) return;  // asked from a handler: this step is not finished yet
  w.Sync();
  w.Detect(w.scratch);
  w.Diff(w.scratch);
  w.Deliver();
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit) const {
  const float length = glm::length(direction);
  if (!IsFinite(origin) || !std::isfinite(length) || length <= 0.0f) return false;
  if (std::isnan(maxDistance) || maxDistance <= 0.0f) return false;
  const float reach = std::min(maxDistance, kMaxRayDistance);
  const Vec3 to = origin + direction * (reach / length);
  if (!IsFinite(to)) return false;

  impl_->Sync();  // game code moves objects in Update and casts in the same frame; only they are synced
  NearestVisibleHit result(ToBt(origin), ToBt(to));
  impl_->world.rayTest(result.m_rayFromWorld, result.m_rayToWorld, result);
  const ColliderProxy* p = ProxyOf(result.m_collisionObject);
  if (!result.hasHit() || !p) return false;

  hit.collider = p->collider;
  hit.gameObject = &p->collider->gameObject();
  hit.point = FromBt(result.m_hitPointWorld);
  hit.normal = FromBt(result.m_hitNormalWorld.safeNormalize());
  hit.distance = result.m_closestHitFraction * reach;
  return true;
}

size_t PhysicsWorld::objectCount() const { return static_cast<size_t>(impl_->world.getNumCollisionObjects()); }

size_t PhysicsWorld::touchingPairCount() const { return impl_->touching.size(); }

size_t PhysicsWorld::shapesBuilt() const { return impl_->shapesBuilt; }

void PhysicsWorld::OnColliderRemoved(Collider& collider) {
  if (ColliderProxy* p = ColliderAccess::proxy(collider)) impl_->Destroy(*p);
}

void PhysicsWorld::OnBodiesChanged() { ++impl_->bodyGeneration; }

}  // namespace tg
