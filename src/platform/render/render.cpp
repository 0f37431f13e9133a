#include "platform/render/render.h"

#include "platform/core/scene.h"

namespace tg {

void MeshRenderer::OnAdded() { scene().Register<MeshRenderer>(this); }
void MeshRenderer::OnRemoved() { scene().Unregister<MeshRenderer>(this); }
void Camera::OnAdded() { scene().Register<Camera>(this); }
void Camera::OnRemoved() { scene().Unregister<Camera>(this); }
void Lighting::OnAdded() { scene().Register<Lighting>(this); }
void Lighting::OnRemoved() { scene().Unregister<Lighting>(this); }
void PictureShot::OnAdded() { scene().Register<PictureShot>(this); }
void PictureShot::OnRemoved() { scene().Unregister<PictureShot>(this); }

}  // namespace tg
