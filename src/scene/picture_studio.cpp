// Far below the city, out of every view: one shot per look's avatar and per bonus, which the
// renderer takes once as a picture for the shop's cards ("picture:look3", "picture:bonus_Kresh1").
#include <string>

#include "persistence/progress_keys.h"
#include "platform/physics/collider.h"
#include "platform/render/render.h"
#include "scene/canvas.h"
#include "scene/city/city_characters.h"
#include "scene/city/city_meshes.h"

namespace tagalong {
namespace {

using tg::GameObject;
using tg::Vec3;

constexpr float kDepth = -400.0f;   // below the ground, where nothing of the city is in view
constexpr float kSpacing = 20.0f;   // between shots
constexpr float kDistance = 3.6f;   // from the lens to the subject
constexpr float kEyeHeight = 1.0f;  // the lens level with the middle of a person

// A hidden shot: the camera at the object looking along +z, the subject standing in front of it,
// turned three quarters towards it.
GameObject& Shot(tg::Scene& scene, GameObject& studio, const std::string& name, int slot) {
  GameObject& shot = scene.CreateObject("Shot_" + name, &studio);
  shot.transform().localPosition = Vec3(kSpacing * static_cast<float>(slot), kEyeHeight, 0.0f);
  auto& lens = shot.AddComponent<tg::Camera>();
  lens.fieldOfView = 36.0f;
  lens.nearClip = 0.5f;
  lens.farClip = 40.0f;
  lens.clearColor = {0.24f, 0.29f, 0.44f, 0.0f};  // the card's colour, fully transparent
  shot.AddComponent<tg::PictureShot>().name = name;
  shot.SetActive(false);
  return shot;
}

// Places the subject in front of the shot's lens, facing it.
GameObject& Stand(GameObject& subject, GameObject& shot, float yaw = 2.7f, float distance = kDistance) {
  subject.transform().SetParent(&shot.transform());
  subject.transform().localPosition = Vec3(0.0f, -kEyeHeight, distance);
  subject.transform().localRotation = glm::angleAxis(yaw, Vec3(0, 1, 0));
  subject.SetActive(true);
  return subject;
}

GameObject& Prop(tg::Scene& scene, const tg::MeshRef& base, const tg::MeshRef& speakers, float spread) {
  GameObject& o = scene.CreateObject("Prop");
  auto& r = scene.CreateObject("Base", &o).AddComponent<tg::MeshRenderer>();
  r.mesh = base;
  r.material = city::Meshes().props;
  for (float side : {-1.0f, 1.0f}) {
    GameObject& s = scene.CreateObject("Speaker", &o);
    s.transform().localPosition = Vec3(side * spread, 0.0f, 0.0f);
    auto& sr = s.AddComponent<tg::MeshRenderer>();
    sr.mesh = speakers;
    sr.material = city::Meshes().props;
  }
  return o;
}

// The bonus people without what makes them meet the avatar.
GameObject& Pedestrian(tg::Scene& scene, city::BonusKind kind) {
  GameObject& p = city::MakeBonusPedestrian(scene, nullptr, "Figure", kind);
  p.tag.clear();
  p.GetComponent<tg::CapsuleCollider>()->enabled = false;
  return p;
}

}  // namespace

void BuildPictureStudio(tg::Scene& scene) {
  GameObject& studio = scene.CreateObject("PictureStudio");
  studio.transform().localPosition = Vec3(0.0f, kDepth, 0.0f);
  int slot = 0;
  for (int look = 0; look < kLookCount; ++look) {
    GameObject& shot = Shot(scene, studio, "look" + std::to_string(look), slot++);
    Stand(city::MakeAvatarFigure(scene, nullptr, look), shot);
  }
  const city::CityMeshes& m = city::Meshes();
  for (const BonusEntry& bonus : kBonuses) {
    GameObject& shot = Shot(scene, studio, "bonus_" + std::string(bonus.name), slot++);
    switch (bonus.index) {
      case 0:
        Stand(Pedestrian(scene, city::BonusKind::Rector), shot);
        break;
      case 1:
        Stand(Pedestrian(scene, city::BonusKind::Master), shot);
        break;
      case 2:
        Stand(Prop(scene, m.musicStand, m.speakers, 1.05f), shot, 2.9f, 5.5f);
        break;
      case 3:
        Stand(Prop(scene, m.kiosk, m.speakers, 1.35f), shot, 2.9f, 7.0f);
        break;
      case 4:
        Stand(city::MakeCompanion(scene, "Figure", {0.6f, 0.35f, 0.9f, 1.0f}), shot);
        break;
      default:
        Stand(city::MakeCompanion(scene, "Figure", {0.2f, 0.8f, 0.7f, 1.0f}), shot);
        break;
    }
  }
}

}  // namespace tagalong
