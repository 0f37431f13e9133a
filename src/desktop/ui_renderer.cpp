/*
 * Draws the scene's canvases as one batch of quads in window pixels. BuildUiBatch lays the
 * canvases out and walks their nodes, turning images and texts into vertices, indices and runs of
 * quads that share a picture. UiRenderer::Draw then uploads the glyph rows that changed, streams
 * the batch and makes one draw call per run. A single shader handles text, shapes and pictures,
 * told apart by a number in each vertex. Construction, drawing and destruction all need the GL
 * context to be current.
 */
#include "desktop/ui_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string>

#include "desktop/font_atlas.h"
#include "desktop/gl_shader.h"
#include "desktop/picture_atlas.h"
#include "platform/core/scene.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace tg {
namespace {

constexpr float kPressedScale = 0.95f;  // a held button shrinks a little ...
constexpr float kPressedShade = 0.8f;   // ... and darkens
constexpr float kDisabledGrey = 0.7f;   // how far a disabled button's colour goes to grey
constexpr float kDisabledShade = 0.75f;
constexpr float kDisabledTextAlpha = 0.6f;
constexpr float kCornerRadius = 24.0f;   // reference units
constexpr float kRingThickness = 0.18f;  // of the ring's smaller half size
constexpr float kOutlineEm = 0.07f;      // a text outline's width

// NaN is caught first because lround has no defined result for it. Other values are clamped, then
// rounded: 0.5 gives 127.5 and so 128.
uint8_t ToByte(float v) { return std::isnan(v) ? 0 : static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Moves the colour 70% of the way to its own brightness, then darkens it; alpha is kept. Pure red
// (1, 0, 0) has luma 0.299 and becomes about (0.38, 0.16, 0.16).
Vec4 Greyed(Vec4 c) {
  const float luma = 0.299f * c.x + 0.587f * c.y + 0.114f * c.z;
  Vec3 rgb = (Vec3(c) + (Vec3(luma) - Vec3(c)) * kDisabledGrey) * kDisabledShade;
  return {rgb, c.w};
}

// Appends one quad; corners in window pixels in the order bottom-left, bottom-right, top-right, top-left.
void PushQuad(UiBatch& out, const Vec2 pos[4], const Vec2 uv[4], Vec4 color, UiShape shape, Vec2 half, float param,
              Vec4 outline = Vec4(0.0f), const std::shared_ptr<const Picture>& picture = nullptr) {
  const auto first = static_cast<uint32_t>(out.indices.size());
  // A run grows only while neighbouring quads share a picture, because quads must be drawn in the
  // order they were added to overlap correctly. Two plain quads, one with a picture and one plain
  // give three runs, starting at indices 0, 12 and 18.
  if (out.runs.empty() || out.runs.back().picture != picture) out.runs.push_back({first, 0, picture});
  out.runs.back().indexCount += 6;
  const auto base = static_cast<uint32_t>(out.vertices.size());
  for (int k = 0; k < 4; ++k) {
    UiVertex v{};
    v.x = pos[k].x, v.y = pos[k].y;
    v.u = uv[k].x, v.v = uv[k].y;
    v.rgba[0] = ToByte(color.x), v.rgba[1] = ToByte(color.y), v.rgba[2] = ToByte(color.z), v.rgba[3] = ToByte(color.w);
    // The fragment shader compares this number with halves: below 0.5 is text, then plain box,
    // rounded box, disc and ring, and above 4.5 a picture. The values of UiShape and those
    // thresholds must change together.
    v.shape = static_cast<float>(shape);
    v.halfW = half.x, v.halfH = half.y;
    v.param = param;
    v.outline[0] = ToByte(outline.x), v.outline[1] = ToByte(outline.y), v.outline[2] = ToByte(outline.z);
    v.outline[3] = ToByte(outline.w);
    out.vertices.push_back(v);
  }
  // Triangles 0-1-2 and 0-2-3 share a diagonal. Indices count from the start of the whole batch,
  // so the third quad uses vertices 8 to 11 and a run needs no vertex offset.
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + k);
}

// What a node takes over from its ancestors and hands on to its children. AddCanvas fills one for
// each node.
struct NodeLook {
  Affine2 press;          // the held button's shrink, in canvas space
  Affine2 toCanvas;       // the node's own, with that shrink
  bool pressed = false;   // inside the held button
  bool disabled = false;  // inside a button that cannot be pressed
};

constexpr std::string_view kPicturePrefix = "picture:";

// Adds one quad for an image. Its texture coordinates mean different things by shape: for drawn
// shapes they are pixel offsets from the centre, for pictures they are positions in a texture.
void AddImage(UiBatch& out, const Image& image, const UiNode& node, const NodeLook& look, const CanvasScaling& s,
              bool ownButton, const PictureAtlas* pictures) {
  const float fill = image.fillAmount();
  const UiRect& r = node.rect;
  if (r.empty() || fill <= 0.0f) return;
  Vec4 color = image.color;
  // Only an image on the button's own node changes colour; images on child nodes without a Button
  // keep theirs. Disabled wins over pressed.
  if (ownButton && look.disabled)
    color = Greyed(color);
  else if (ownButton && look.pressed)
    color = Vec4(Vec3(color) * kPressedShade, color.w);
  if (color.w <= 0.0f) return;

  // Pixels per layout unit along the element's own axes.
  const Vec2 axis{glm::length(look.toCanvas.m[0]) * s.scale, glm::length(look.toCanvas.m[1]) * s.scale};
  // Half the full size in window pixels. The column lengths of the matrix hold scale but not
  // rotation, so a turned node keeps its true size: 100 units at a total scale of 2 give 100
  // pixels.
  const Vec2 half = r.size() * 0.5f * axis;
  UiShape shape = ShapeForSprite(image.sprite);
  const PictureSlot* picture = nullptr;
  if (shape == UiShape::Picture) {
    // Looks up the name after the prefix. With no atlas, or no such picture in it, a disc is drawn
    // in the image's colour instead.
    picture = pictures ? pictures->Find(std::string_view(image.sprite).substr(kPicturePrefix.size())) : nullptr;
    if (!picture) shape = UiShape::Circle;
  }
  // The meaning of param depends on the shape: corner radius or ring thickness, both in pixels.
  // The radius is capped at half the smaller half size, so a 200 by 60 pixel box at scale 1 gets
  // 15, not 24. A ring 100 pixels across gets a band of 9.
  float param = 0.0f;
  if (shape == UiShape::Rounded)
    param = std::min(kCornerRadius * std::min(axis.x, axis.y), 0.5f * std::min(half.x, half.y));
  if (shape == UiShape::Ring) param = kRingThickness * std::min(half.x, half.y);

  // Filled from the left: the quad stops early, the shape keeps its full size.
  const float right = r.min.x + r.size().x * fill;
  // A picture carried by the image itself takes priority over whatever the sprite name says. One
  // with no width or height is passed over, and the sprite is drawn instead.
  if (image.picture && image.picture->width > 0 && image.picture->height > 0) {
    // Rows top first: v runs down the picture.
    const Vec2 layoutCorners[4] = {r.min, {right, r.min.y}, {right, r.max.y}, {r.min.x, r.max.y}};
    // Layout y points up, so the bottom corners take v = 1. The right edge takes u = fill, which
    // cuts the picture off rather than squeezing it: a fill of 0.25 shows its left quarter.
    const Vec2 uv[4] = {{0.0f, 1.0f}, {fill, 1.0f}, {fill, 0.0f}, {0.0f, 0.0f}};
    Vec2 pos[4];
    for (int k = 0; k < 4; ++k) pos[k] = s.ToWindow(look.toCanvas.Apply(layoutCorners[k]));
    PushQuad(out, pos, uv, color, UiShape::Picture, half, 0.0f, Vec4(0.0f), image.picture);
    return;
  }
  const Vec2 layoutCorners[4] = {r.min, {right, r.min.y}, {right, r.max.y}, {r.min.x, r.max.y}};
  Vec2 pos[4], uv[4];
  const Vec2 centre = r.center();
  for (int k = 0; k < 4; ++k) {
    pos[k] = s.ToWindow(look.toCanvas.Apply(layoutCorners[k]));
    // With a width of 200 pixels and a fill of 0.25, x runs from -100 to -50 while half stays 100.
    // The left edge keeps its rounding and the cut on the right is straight.
    uv[k] = (layoutCorners[k] - centre) * axis;
    if (picture) {
      const Vec2 t = (layoutCorners[k] - r.min) / r.size();  // 0..1 from the bottom left
      // The v bounds are swapped for the same reason as above: t.y is 0 at the bottom, where the
      // picture's last row belongs.
      uv[k] = {glm::mix(picture->uvMin.x, picture->uvMax.x, t.x), glm::mix(picture->uvMax.y, picture->uvMin.y, t.y)};
    }
  }
  PushQuad(out, pos, uv, color, shape, half, param);
}

// Adds one quad per placed glyph. Unlike an image's grey, the disabled fade reaches texts anywhere
// below the button, since it looks only at the inherited flag.
void AddText(UiBatch& out, FontAtlas& font, const Text& text, const UiNode& node, const NodeLook& look,
             const CanvasScaling& s) {
  if (text.text.empty() || node.rect.size().x <= 0.0f) return;
  Vec4 color = text.color;
  if (look.disabled) color.w *= kDisabledTextAlpha;
  if (color.w <= 0.0f) return;
  Vec4 outline = text.outline;
  if (look.disabled) outline.w *= kDisabledTextAlpha;
  // The rim is a fixed share of the letter size, within the distance field's reach.
  const float rim = outline.w > 0.0f ? kOutlineEm * FontAtlas::kBakeSize * FontAtlas::kFieldPerTexel : 0.0f;
  const TextLayout& layout = font.CachedLayout(text.text, text.fontSize, text.minFontSize, text.align, node.rect);
  for (const PlacedGlyph& g : layout.glyphs) {
    const Vec2 corners[4] = {g.min, {g.max.x, g.min.y}, g.max, {g.min.x, g.max.y}};
    // The glyph's corners start at the bottom left in layout space, while its cell in the atlas
    // has its top at uvMin.y, so v is flipped here.
    const Vec2 uv[4] = {{g.uvMin.x, g.uvMax.y}, g.uvMax, {g.uvMax.x, g.uvMin.y}, g.uvMin};
    Vec2 pos[4];
    for (int k = 0; k < 4; ++k) pos[k] = s.ToWindow(look.toCanvas.Apply(corners[k]));
    // Text needs no half size, so that stays zero; param carries the rim's width in units of the
    // distance field. The shader draws a rim only when both it and the outline's alpha are above
    // zero.
    PushQuad(out, pos, uv, color, UiShape::Text, {0.0f, 0.0f}, rim, outline);
  }
}

// Walks the nodes in order, which is also the drawing order: later nodes cover earlier ones, and a
// node's text lies over its own image.
void AddCanvas(UiBatch& out, const CanvasLayout& layout, FontAtlas* font, const UiPointerState& pointer,
               const PictureAtlas* pictures) {
  const CanvasScaling& s = layout.scaling();
  const std::vector<UiNode>& nodes = layout.nodes();
  std::vector<NodeLook> looks(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const UiNode& n = nodes[i];
    NodeLook& look = looks[i];
    const Button* button = n.object->GetComponent<Button>();
    // Parents must come before their children in nodes. A parent found later would still have its
    // default look here, and its press or disabled state would be lost.
    if (n.parent >= 0) {
      const NodeLook& up = looks[static_cast<size_t>(n.parent)];
      look.pressed = up.pressed;
      look.disabled = up.disabled;
      look.press = up.press;
    }
    // Only ever turned on, never cleared, so an interactable button inside a disabled one still
    // looks disabled.
    if (button && button->enabled && !button->interactable) look.disabled = true;
    if (n.object == pointer.heldButton && button && button->interactable) {
      look.pressed = true;
      // Shrinks the whole button about its centre, children with it.
      const Vec2 c = n.toCanvas.Apply(n.rect.center());
      // The offset keeps the centre still. For c = (100, 200) it is (5, 10), and 0.95 * c plus
      // that gives c again.
      look.press = Affine2{glm::mat2(kPressedScale), c - kPressedScale * c};
    }
    // The press applies last, in canvas space, so a child shrinks towards the held button's centre
    // and not its own.
    look.toCanvas = look.press * n.toCanvas;
    const bool ownButton = button != nullptr;
    if (const Image* image = n.object->GetComponent<Image>(); image && image->enabled)
      AddImage(out, *image, n, look, s, ownButton, pictures);
    if (const Text* text = n.object->GetComponent<Text>(); text && text->enabled && font)
      AddText(out, *font, *text, n, look, s);
  }
}

}  // namespace

// The picture prefix must match exactly; the other names ignore case. An empty or unknown name
// gives a plain rectangle.
UiShape ShapeForSprite(std::string_view sprite) {
  if (sprite.substr(0, kPicturePrefix.size()) == kPicturePrefix) return UiShape::Picture;
  std::string name(sprite);
  // Taken as unsigned char because tolower is undefined for negative values, which a plain char
  // can hold for non-ASCII letters.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "rounded") return UiShape::Rounded;
  if (name == "circle" || name == "disc") return UiShape::Circle;
  if (name == "ring") return UiShape::Ring;
  return UiShape::Rect;
}

void BuildUiBatch(Scene& scene, Vec2 windowSize, FontAtlas* font, const UiPointerState& pointer, UiBatch& out,
                  const PictureAtlas* pictures) {
  // Read before any text is laid out, so that a change during the pass shows up afterwards.
  // Without a font there is nothing to compare.
  const int generation = font ? font->generation() : 0;
  out.Clear();
  const std::vector<CanvasLayout> layouts = LayoutCanvases(scene, windowSize);
  for (const CanvasLayout& layout : layouts) AddCanvas(out, layout, font, pointer, pictures);
  // Room made for new glyphs dropped cells that texts earlier in this batch used: once more.
  if (font && font->generation() != generation) {
    // The first pass may hold texture coordinates of cells that now contain other glyphs, so all
    // of it is thrown away. The layouts do not depend on the atlas and are used again.
    out.Clear();
    for (const CanvasLayout& layout : layouts) AddCanvas(out, layout, font, pointer, pictures);
  }
}

namespace {

// The vertex shader maps window pixels (y down) to clip space.
constexpr const char* kVertexBody = R"(
uniform vec2 u_viewport;
in vec2 a_pos;
in vec2 a_uv;
in vec4 a_color;
in vec4 a_shape;
in vec4 a_outline;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out vec4 v_outline;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_shape = a_shape;
  v_outline = a_outline;
  gl_Position = vec4(a_pos.x / u_viewport.x * 2.0 - 1.0, 1.0 - a_pos.y / u_viewport.y * 2.0, 0.0, 1.0);
}
)";

// Text reads the distance field of the atlas; shapes are distance functions of the pixel's offset
// from the shape's centre, so edges stay smooth at any size and rotation.
constexpr const char* kFragmentBody = R"(
uniform sampler2D u_atlas;
uniform sampler2D u_picture;  // the baked pictures' atlas, or the one picture of this draw
uniform float u_atlasSize;
uniform float u_fieldPerTexel;  // how much the distance field changes over one atlas texel
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in vec4 v_outline;
out vec4 o_color;
float box(vec2 p, vec2 halfSize, float radius) {
  vec2 q = abs(p) - halfSize + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
void main() {
  float kind = v_shape.x;
  vec2 halfSize = v_shape.yz;
  float alpha;
  if (kind > 4.5) {
    o_color = texture(u_picture, v_uv) * v_color;
    return;
  }
  if (kind < 0.5) {
    // Shrunk text covers several atlas texels per pixel: one sample would skip thin strokes (an "п"
    // turns into a "т"), so the pixel's footprint is sampled on a grid and the coverage averaged.
    vec2 dx = dFdx(v_uv), dy = dFdy(v_uv);
    float footprint = max(length(dx), length(dy)) * u_atlasSize;  // texels per pixel
    int n = int(clamp(ceil(footprint), 1.0, 8.0));
    float spacing = footprint / float(n);  // texels between samples
    float width = max(0.5 * u_fieldPerTexel * max(spacing, 0.5), 1.0 / 255.0);
    float rim = v_shape.w;
    float fill = 0.0, outer = 0.0;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        vec2 at = v_uv + dx * ((float(i) + 0.5) / float(n) - 0.5) + dy * ((float(j) + 0.5) / float(n) - 0.5);
        float field = textureLod(u_atlas, at, 0.0).r;
        fill += smoothstep(0.5 - width, 0.5 + width, field);
        outer += smoothstep(0.5 - rim - width, 0.5 - rim + width, field);
      }
    }
    fill /= float(n * n);
    outer /= float(n * n);
    if (rim > 0.0 && v_outline.a > 0.0) {
      // The letter over its rim: straight alpha of the two layers.
      float a = fill * v_color.a + outer * v_outline.a * (1.0 - fill * v_color.a);
      vec3 rgb = a > 0.0 ? (v_color.rgb * fill * v_color.a + v_outline.rgb * outer * v_outline.a * (1.0 - fill * v_color.a)) / a : v_color.rgb;
      o_color = vec4(rgb, a);
      return;
    }
    alpha = fill;
  } else if (kind < 2.5) {
    float radius = kind < 1.5 ? 0.0 : v_shape.w;
    alpha = clamp(0.5 - box(v_uv, halfSize, radius), 0.0, 1.0);
  } else {
    float d = (length(v_uv / max(halfSize, vec2(1e-3))) - 1.0) * min(halfSize.x, halfSize.y);
    if (kind > 3.5) d = abs(d + v_shape.w * 0.5) - v_shape.w * 0.5;
    alpha = clamp(0.5 - d, 0.0, 1.0);
  }
  o_color = vec4(v_color.rgb, v_color.w * alpha);
}
)";

// Returns a shader the caller must delete, or 0 with the driver's log in error. The log is cut to
// fit the buffer.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("UI shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

struct UiRenderer::Impl {
  // Neither the font nor the picture atlas is owned. Both may be null, and otherwise must outlive
  // their use in Draw.
  FontAtlas* font = nullptr;
  const PictureAtlas* pictures = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0, texture = 0;
  GLint viewportLocation = -1;
  bool atlasUploaded = false;
  std::string error;
  UiBatch batch;
  // Textures of the pictures drawn last frame; one not drawn in a frame is let go.
  struct PictureTexture {
    // Textures are matched by this pointer. Holding a share keeps the picture alive, so its
    // address cannot pass to a new picture while the old texture is still listed.
    std::shared_ptr<const Picture> picture;
    GLuint texture = 0;
    bool used = false;
  };
  std::vector<PictureTexture> pictureTextures;

  void Build();
  void UploadAtlas();
  GLuint TextureFor(const std::shared_ptr<const Picture>& picture);
  void DropUnusedPictures();
};

// Uploads a picture the first time it is seen and marks it as used in this frame. Pixels changed
// later in the same Picture object are not uploaded again; new content needs a new object.
GLuint UiRenderer::Impl::TextureFor(const std::shared_ptr<const Picture>& picture) {
  for (PictureTexture& p : pictureTextures)
    if (p.picture == picture) {
      p.used = true;
      return p.texture;
    }
  const GLuint texture = MakeGlTexture(GL_RGBA8, picture->width, picture->height, GL_RGBA, picture->rgba.data());
  pictureTextures.push_back({picture, texture, true});
  return texture;
}

// Runs at the end of a frame. A picture drawn in frame 1 but not in frame 2 loses its texture at
// the end of frame 2.
void UiRenderer::Impl::DropUnusedPictures() {
  for (PictureTexture& p : pictureTextures) {
    if (!p.used) glDeleteTextures(1, &p.texture);
  }
  std::erase_if(pictureTextures, [](const PictureTexture& p) { return !p.used; });
  // Cleared for the next frame, where TextureFor must mark each picture again to keep it.
  for (PictureTexture& p : pictureTextures) p.used = false;
}

// On any failure program stays 0 and error says why; ready() and Draw go by that.
void UiRenderer::Impl::Build() {
  const bool es = !epoxy_is_desktop_gl();
  // The version line must come first in the source, so it is put before the body. Both bodies keep
  // to syntax that the two GLSL versions share.
  const std::string header = es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  GLuint vs = Compile(GL_VERTEX_SHADER, header + kVertexBody, error);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, header + kFragmentBody, error) : 0;
  if (!vs || !fs) {
    // Only the vertex shader can be left over here, because the fragment shader is not tried
    // without it.
    if (vs) glDeleteShader(vs);
    return;
  }
  program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Locations take effect at linking, so they are set before it. They must match the attribute
  // numbers used further down.
  glBindAttribLocation(program, 0, "a_pos");
  glBindAttribLocation(program, 1, "a_uv");
  glBindAttribLocation(program, 2, "a_color");
  glBindAttribLocation(program, 3, "a_shape");
  glBindAttribLocation(program, 4, "a_outline");
  glLinkProgram(program);
  // Attached shaders are only marked for deletion and go away together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("UI shader link: ") + log;
    glDeleteProgram(program);
    program = 0;
    return;
  }
  viewportLocation = glGetUniformLocation(program, "u_viewport");
  // glUniform calls act on the program in use. These values stay with the program, so Draw sets
  // only the viewport.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_atlas"), 0);
  glUniform1i(glGetUniformLocation(program, "u_picture"), 1);
  glUniform1f(glGetUniformLocation(program, "u_atlasSize"), static_cast<float>(FontAtlas::kAtlasSize));
  glUniform1f(glGetUniformLocation(program, "u_fieldPerTexel"), FontAtlas::kFieldPerTexel);

  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ebo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // The vertex array remembers this binding, so it must be made while vao is bound. Draw then gets
  // the index buffer back just by binding vao.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, rgba)));
  glEnableVertexAttribArray(3);
  // Reads four floats starting at shape, which the shader takes as kind, half width, half height
  // and param. Those fields must stay next to each other in UiVertex, in that order.
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, shape)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, outline)));
  glBindVertexArray(0);

  // Shapes sample it too (and ignore it): an empty field keeps that harmless without a font.
  const int size = FontAtlas::kAtlasSize;
  // The temporary vector of zeros lives until the end of this full statement, so its pointer stays
  // valid during the call.
  texture =
      MakeGlTexture(GL_R8, size, size, GL_RED,
                    font ? font->pixels().data() : std::vector<uint8_t>(static_cast<size_t>(size) * size, 0).data());
  atlasUploaded = true;
}

void UiRenderer::Impl::UploadAtlas() {
  if (!font) return;
  int first = 0, end = 0;
  font->TakeDirtyRows(first, end);
  // end is one past the last changed row, so equal values mean there is nothing to upload.
  if (first == end) return;
  const int size = FontAtlas::kAtlasSize;
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows are one byte per pixel and tightly packed; the default alignment of 4 would expect
  // padding for widths not divisible by 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Replaces full rows only. For first = 10 and end = 14 that is four rows, read from 10 * size
  // bytes into the atlas.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, size, end - first, GL_RED, GL_UNSIGNED_BYTE,
                  font->pixels().data() + static_cast<size_t>(first) * size);
}

UiRenderer::UiRenderer(FontAtlas* font) : impl_(std::make_unique<Impl>()) {
  // Set before Build, which fills the first atlas texture from it.
  impl_->font = font;
  impl_->Build();
}

UiRenderer::~UiRenderer() {
  if (impl_->program) glDeleteProgram(impl_->program);
  if (impl_->texture) glDeleteTextures(1, &impl_->texture);
  for (const auto& p : impl_->pictureTextures) glDeleteTextures(1, &p.texture);
  if (impl_->vbo) glDeleteBuffers(1, &impl_->vbo);
  if (impl_->ebo) glDeleteBuffers(1, &impl_->ebo);
  if (impl_->vao) glDeleteVertexArrays(1, &impl_->vao);
}

bool UiRenderer::ready() const { return impl_->program != 0; }
void UiRenderer::SetPictures(const PictureAtlas* pictures) { impl_->pictures = pictures; }
const std::string& UiRenderer::error() const { return impl_->error; }

// Returns the number of draw calls made, or 0 when the shader failed to build, the size is empty
// or there is nothing to show.
int UiRenderer::Draw(Scene& scene, int width, int height, const UiPointerState& pointer) {
  Impl& d = *impl_;
  if (!d.program || width <= 0 || height <= 0) return 0;
  BuildUiBatch(scene, {static_cast<float>(width), static_cast<float>(height)}, d.font, pointer, d.batch, d.pictures);
  if (d.batch.indices.empty()) {
    // An empty frame still counts as one in which no picture was drawn, so their textures are
    // released here too.
    d.DropUnusedPictures();
    return 0;
  }
  d.UploadAtlas();  // after the batch: laying out the texts bakes their glyphs

  // Whatever the 3D pass left set, the UI needs its own state.
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  // Straight alpha over the frame; the frame's own alpha stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);

  glUseProgram(d.program);
  glUniform2f(d.viewportLocation, static_cast<float>(width), static_cast<float>(height));
  // Unit 1: the baked pictures' atlas, unless a run brings a picture of its own.
  const GLuint bakedPictures = d.pictures ? d.pictures->texture() : d.texture;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, bakedPictures);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d.texture);
  glBindVertexArray(d.vao);
  glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.batch.vertices.size() * sizeof(UiVertex)),
               d.batch.vertices.data(), GL_STREAM_DRAW);
  // Goes to the index buffer that vao brought with it, so vao must already be bound.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.batch.indices.size() * sizeof(uint32_t)),
               d.batch.indices.data(), GL_STREAM_DRAW);
  int calls = 0;
  GLuint boundPicture = bakedPictures;
  for (const UiBatchRun& run : d.batch.runs) {
    const GLuint picture = run.picture ? d.TextureFor(run.picture) : bakedPictures;
    // Unit 1 is rebound only when the picture changes, including the change back to the atlas
    // after a run with its own picture.
    if (picture != boundPicture) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, picture);
      glActiveTexture(GL_TEXTURE0);
      boundPicture = picture;
    }
    // With an index buffer bound, the last argument is a byte offset: a run starting at index 12
    // begins at byte 48.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(run.firstIndex) * sizeof(uint32_t)));
    ++calls;
  }
  // Must follow the loop, since the textures are marked as used while the runs are drawn.
  d.DropUnusedPictures();
  glBindVertexArray(0);
  // Only blending and the vertex array are put back. Viewport, depth test, culling and program
  // stay as set here, so later drawing must set its own.
  glDisable(GL_BLEND);
  return calls;
}

}  // namespace tg
