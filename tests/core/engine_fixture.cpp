/*
 * Builds the small scene that engine tests start from and implements the probes and the trace they
 * observe it with. The constructor registers the scene builder, asks for the load and steps one
 * frame, so a test body begins with the objects in place. Lookups by path search the current scene
 * afresh on each call, so they also work after a reload.
 */
#include "core/engine_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace tg::test {

void Probe::Start() {
  ++starts;
  startFrame = engine().time().frameCount;
  // The hook runs after the records are written, so it sees counts that include this call.
  if (onStart) onStart(*this);
}

void Probe::Update() {
  if (starts == 0) updatedBeforeStart = true;
  ++updates;
  updateFrames.push_back(engine().time().frameCount);
  if (onUpdate) onUpdate(*this);
}

void Probe::LateUpdate() {
  if (onLateUpdate) onLateUpdate(*this);
}

uint64_t Trace::FrameOf(std::string_view what) const {
  auto it = std::find_if(marks_.begin(), marks_.end(), [&](const Entry& e) { return e.what == what; });
  return it == marks_.end() ? 0 : it->frame;
}

double Trace::TimeOf(std::string_view what) const {
  auto it = std::find_if(marks_.begin(), marks_.end(), [&](const Entry& e) { return e.what == what; });
  // A missing mark gives -1, which can't be mistaken for a mark made at time 0.
  return it == marks_.end() ? -1.0 : it->time;
}

int Trace::Count(std::string_view what) const {
  return static_cast<int>(std::count_if(marks_.begin(), marks_.end(), [&](const Entry& e) { return e.what == what; }));
}

std::vector<std::string> Trace::Names() const {
  std::vector<std::string> out;
  for (const Entry& e : marks_) out.push_back(e.what);
  return out;
}

EngineFixture::EngineFixture(Services services) : engine(services, 1234) {
  engine.scenes().Register(kSceneName, [](Scene& s) {
    // The builder runs on every load, so reloads raise this count too.
    ++builds;
    GameObject& root = s.CreateObject("Root");
    root.AddComponent<Probe>();
    s.CreateObject("Child", &root).AddComponent<Probe>();
    s.CreateObject("Other").AddComponent<Probe>();
  });
  engine.scenes().Load(kSceneName);
  engine.RunFrame(kDt);  // the load lands at the end of this frame
}

GameObject& EngineFixture::Obj(std::string_view path) {
  GameObject* o = engine.scene() ? engine.scene()->Find(path) : nullptr;
  if (!o) {
    ADD_FAILURE() << "no object at " << path;
    // ADD_FAILURE only records the failure and carries on. The throw is needed because there is no
    // object to return a reference to.
    throw std::runtime_error("missing fixture object");
  }
  return *o;
}

Probe& EngineFixture::ProbeOf(std::string_view path) {
  Probe* p = Obj(path).GetComponent<Probe>();
  if (!p) {
    ADD_FAILURE() << "no probe on " << path;
    throw std::runtime_error("missing probe");
  }
  return *p;
}

}  // namespace tg::test
