#include "platform/render/render.h"

#include "platform/core/scene.h"

namespace tg {

void MeshRenderer::OnAdded() { scene().SetListedActive<MeshRenderer>(this, gameObject().activeInHierarchy()); }
void MeshRenderer::OnRemoved() { scene().SetListedActive<MeshRenderer>(this, false); }
// The object's own flag, not the argument: a child waiting to be destroyed hears its parent come back
// while it stays inactive.
void MeshRenderer::OnActiveChanged(bool) {
  scene().SetListedActive<MeshRenderer>(this, gameObject().activeInHierarchy());
}
void Camera::OnAdded() { scene().Register<Camera>(this); }
void Camera::OnRemoved() { scene().Unregister<Camera>(this); }
void Lighting::OnAdded() { scene().Register<Lighting>(this); }
void Lighting::OnRemoved() { scene().Unregister<Lighting>(this); }
void PictureShot::OnAdded() { scene().Register<PictureShot>(this); }
void PictureShot::OnRemoved() { scene().Unregister<PictureShot>(this); }

}  // namespace tg
