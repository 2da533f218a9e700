#include "platform/render/draw_list.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/light.h"
#include "platform/render/shape_meshes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hh {

namespace {

/// The matrix that carries normals: the cofactor matrix (the inverse transpose up to a scale, which the
/// shader normalises away). Unlike the inverse it exists for a shape squashed flat, a plane of height 0
/// keeps its upward normal instead of turning black.
glm::mat3 normalMatrix(const glm::mat3& m) {
    const glm::mat3 cof(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
    return glm::determinant(m) < 0.0f ? -cof : cof;
}


/// The whole screen, or all of it but a strip of at most a fifth along one edge: a game cuts its main
/// view to make room for a banner, and that view is still the one the player looks at.
bool isMainView(const Vec4& v) {
    constexpr float eps = 1e-4f;
    const bool wide = v.x <= eps && v.x + v.z >= 1.0f - eps;
    const bool tall = v.y <= eps && v.y + v.w >= 1.0f - eps;
    return (wide && tall) || (wide && v.w >= 0.8f - eps && (v.y <= eps || v.y + v.w >= 1.0f - eps)) ||
           (tall && v.z >= 0.8f - eps && (v.x <= eps || v.x + v.z >= 1.0f - eps));
}

/// Notes whether the renderer's shape moved (or changed) since it was last drawn: a change takes it
/// out of any cached shadow map.
void notePose(const MeshRenderer& r, const Mat4& model, bool caster, std::uint64_t frame) {
    MeshRenderer::DrawnPose& p = r.drawnPose;
    const int shape = static_cast<int>(r.shape);
    if (p.shape < 0) {
        p.changedFrame = 0; // first drawn: standing still since
    } else if (p.shape != shape || p.caster != caster || p.model != model) {
        p.changedFrame = std::max<std::uint64_t>(frame, 1);
        p.cachedIn = 0;
    } else {
        return;
    }
    p.model = model;
    p.shape = shape;
    p.caster = caster;
}

void addItems(const MeshRenderer& r, std::vector<RenderItem>& items, std::uint64_t frame) {
    RenderItem item;
    item.shape = r.shape;
    item.castShadows = r.castShadows;
    item.features = kPlainSurface;
    const Material* m = r.material();
    item.transparent = m && m->transparent;
    DrawInstance& d = item.instance;
    if (m) {
        d.color = m->color;
        d.emission = Vec4(m->emission, m->stripeSpacing);
        d.stripeColor = m->stripeColor;
        d.facade = Vec4(Vec3(m->facade), 0.0f);
        if (m->detail != DetailTexture::None && m->detailScale > 0.0f) {
            d.normal0.w = static_cast<float>(static_cast<int>(m->detail) - 1);
            d.normal1.w = 1.0f / m->detailScale;
            d.normal2.w = 1.0f / detailFadeMetres(m->detailScale);
        }
        item.features = surfaceFeatures(d);
        item.drawnFeatures = item.features;
    } else {
        d.color = Vec4(0.8f, 0.8f, 0.8f, 1.0f); // unpainted: light grey, so a forgotten material shows
    }

    const Transform& t = r.transform();
    const Mat4 model = glm::scale(glm::translate(t.localToWorldMatrix(), r.center), shapeScale(r.shape, r.size));
    notePose(r, model, item.castShadows && !item.transparent, frame);
    item.pose = &r.drawnPose;
    const Vec3 metres = glm::abs(r.size * t.lossyScale());
    const bool flat = r.shape == MeshShape::Plane || (r.shape == MeshShape::Box && metres.y < 1.0f);
    const int tilesX = flat ? std::max(1, static_cast<int>(std::ceil(metres.x / kTileMetres))) : 1;
    const int tilesZ = flat ? std::max(1, static_cast<int>(std::ceil(metres.z / kTileMetres))) : 1;
    const Vec3 tileScale(1.0f / static_cast<float>(tilesX), 1.0f, 1.0f / static_cast<float>(tilesZ));
    for (int ix = 0; ix < tilesX; ++ix) {
        for (int iz = 0; iz < tilesZ; ++iz) {
            // The tile's centre in the unit shape, from -0.5 to 0.5 along X and Z.
            const Vec3 at(-0.5f + (static_cast<float>(ix) + 0.5f) * tileScale.x, 0.0f,
                          -0.5f + (static_cast<float>(iz) + 0.5f) * tileScale.z);
            d.model = glm::scale(glm::translate(model, at), tileScale);
            const glm::mat3 basis(d.model);
            const glm::mat3 normal = normalMatrix(basis);
            d.normal0 = Vec4(normal[0], d.normal0.w);
            d.normal1 = Vec4(normal[1], d.normal1.w);
            d.normal2 = Vec4(normal[2], d.normal2.w);
            d.surface = Vec4(metres.x * tileScale.x, metres.z * tileScale.z, metres.x * at.x, metres.z * at.z);
            // The unit shapes fill [-0.5, 0.5]^3, so the world box follows from the model matrix alone.
            item.center = Vec3(d.model[3]);
            item.extents = glm::mat3(glm::abs(basis[0]), glm::abs(basis[1]), glm::abs(basis[2])) * Vec3(0.5f);
            items.push_back(item);
        }
    }
}

void appendRun(DrawBatches& out, MeshShape shape, int detail, int features, const DrawInstance& instance) {
    if (out.batches.empty() || out.batches.back().shape != shape || out.batches.back().detail != detail ||
        out.batches.back().features != features)
        out.batches.push_back({shape, static_cast<int>(out.instances.size()), 0, features, detail});
    out.instances.push_back(instance);
    ++out.batches.back().count;
}

template <class Keep, class Less>
void collectSorted(const std::vector<RenderItem>& items, Keep keep, Less less, DrawBatches& out, bool forShadows = false) {
    std::vector<std::pair<float, const RenderItem*>> picked;
    for (const RenderItem& item : items) {
        if (keep(item)) picked.emplace_back(0.0f, &item);
    }
    for (auto& p : picked) p.first = less.key(*p.second);
    std::sort(picked.begin(), picked.end(), [&](const auto& a, const auto& b) { return less(a, b); });
    out.clear();
    for (const auto& [key, item] : picked) {
        if (forShadows) {
            // Depth only: the surface's paint does not matter. The mesh is the one the view draws, so
            // that a shape near by shades itself as before; what the view leaves out is far off.
            const int detail = item->detail != kNotDrawn ? item->detail : (hasDetailLevels(item->shape) ? kDetailLevels - 1 : 0);
            appendRun(out, item->shape, detail, kPlainSurface, item->instance);
        } else {
            appendRun(out, item->shape, item->detail, item->drawnFeatures, item->instance);
        }
    }
}

} // namespace

int surfaceFeatures(const DrawInstance& d) {
    return (d.emission.w > 0.0f ? kStripedSurface : 0) | (d.facade.y > 0.0f ? kFacadeSurface : 0) |
           (d.normal1.w > 0.0f ? kDetailSurface | static_cast<int>(d.normal0.w) << kDetailKindShift : 0);
}

// Bricks and slabs read up to a few dozen metres; the texture's own mipmaps average it away beyond,
// so there only its cost would show (most of which is in the nearer pixels anyway).
float detailFadeMetres(float scale) { return std::clamp(10.0f * scale, 18.0f, 32.0f); }

Vec2 fogRange(const Camera& camera) { return {camera.farClip * 0.35f, camera.farClip}; }

float pixelsPerMetre(const CameraPass& pass) { return 0.5f * static_cast<float>(pass.pixels.w) * pass.projection[1][1]; }

float facadePaneMetres(const Vec4& facade) { return std::min(0.6f * facade.x, 0.52f * facade.y); }

void chooseDetail(std::vector<RenderItem>& items, const CameraPass& pass) {
    const float perMetre = pixelsPerMetre(pass);
    const float fogEnd = fogRange(*pass.camera).y;
    for (RenderItem& item : items) {
        const Vec3 offset = item.center - pass.eye;
        const float distance2 = glm::dot(offset, offset);
        const float radius2 = glm::dot(item.extents, item.extents);
        // The bounding sphere's width on screen (straight ahead; it only grows toward the edges).
        const float pixels = distance2 > radius2 ? 2.0f * std::sqrt(radius2 / (distance2 - radius2)) * perMetre
                                                 : std::numeric_limits<float>::infinity();
        const float nearest = glm::length(glm::max(glm::abs(offset) - item.extents, Vec3(0.0f)));
        // A glowing lamp stands out even a pixel across (a far car's indicators).
        const bool glows = glm::dot(Vec3(item.instance.emission), Vec3(1.0f)) > 0.0f;
        item.tooSmall = pixels < kSmallestDrawnPixels && !glows;
        item.drawnFeatures = item.features;
        item.instance.facade.w = 0.0f;
        if (item.tooSmall || nearest >= fogEnd) {
            item.detail = kNotDrawn;
            continue;
        }
        item.detail = !hasDetailLevels(item.shape) || pixels >= kFinestDetailPixels ? 0
                      : pixels >= kMiddleDetailPixels                               ? 1
                                                                                    : kDetailLevels - 1;
        if (item.features & kFacadeSurface) {
            // From twice the smallest size to it the windows fade into their mean, which the plain shader paints beyond.
            const float pane = facadePaneMetres(item.instance.facade) * perMetre / std::max(nearest, 1e-3f);
            const float t = std::clamp(2.0f - pane / kFlatFacadePixels, 0.0f, 1.0f);
            item.instance.facade.w = t * t * (3.0f - 2.0f * t);
            if (pane < kFlatFacadePixels) item.drawnFeatures &= ~kFacadeSurface;
        }
        if ((item.features & kDetailSurface) && nearest * item.instance.normal2.w >= 1.0f)
            item.drawnFeatures &= (kSurfaceFeatureSets - 1) & ~kDetailSurface;
    }
}

void drawEverything(std::vector<RenderItem>& items) {
    for (RenderItem& item : items) {
        item.detail = 0;
        item.drawnFeatures = item.features;
        item.tooSmall = false;
        item.instance.facade.w = 0.0f;
    }
}

std::vector<CameraPass> cameraPasses(const std::vector<const Camera*>& cameras, int width, int height) {
    std::vector<CameraPass> out;
    if (width <= 0 || height <= 0) return out;
    const Camera* main = nullptr;
    std::vector<const Camera*> insets;
    for (const Camera* c : cameras) {
        if (isMainView(c->viewport)) {
            if (!main || c->depth > main->depth) main = c;
        } else {
            insets.push_back(c);
        }
    }
    std::stable_sort(insets.begin(), insets.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (main) insets.insert(insets.begin(), main);

    for (const Camera* c : insets) {
        const Vec4 v = c->viewport;
        const int x0 = std::clamp(static_cast<int>(std::lround(v.x * width)), 0, width);
        const int y0 = std::clamp(static_cast<int>(std::lround(v.y * height)), 0, height);
        const int x1 = std::clamp(static_cast<int>(std::lround((v.x + v.z) * width)), 0, width);
        const int y1 = std::clamp(static_cast<int>(std::lround((v.y + v.w) * height)), 0, height);
        if (x1 <= x0 || y1 <= y0) continue;
        CameraPass pass;
        pass.camera = c;
        pass.pixels = {x0, y0, x1 - x0, y1 - y0};
        pass.view = c->viewMatrix();
        pass.projection = c->projectionMatrix(static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0));
        pass.eye = c->transform().position();
        pass.main = c == main;
        pass.screen = {width, height};
        out.push_back(pass);
    }
    return out;
}

void holdFullView(std::vector<CameraPass>& passes, Ref<const Camera>& heldCamera, CameraPass& held, int width, int height) {
    if (!passes.empty() && passes.front().main) {
        heldCamera = *passes.front().camera;
        held = passes.front();
    } else if (heldCamera && held.main && held.screen == glm::ivec2(width, height)) {
        held.camera = heldCamera.get();
        passes.insert(passes.begin(), held);
    }
}

void FrameScene::gather(const Engine& engine) {
    cameras.clear();
    items.clear();
    lamps.clear();
    // One walk over the scenes for the cameras, renderers and lights: a town has thousands of objects,
    // and a walk for each kind paid for reaching every one of them three times a frame.
    std::vector<const Light*> lights;
    const std::uint64_t frame = engine.time().frameCount();
    for (const Component* c : engine.findObjectsOfType<Component>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c)) {
            if (r->visible) addItems(*r, items, frame);
        } else if (const auto* cam = dynamic_cast<const Camera*>(c)) {
            cameras.push_back(cam);
        } else if (const auto* light = dynamic_cast<const Light*>(c)) {
            lights.push_back(light);
        }
    }
    bool haveSun = false;
    for (const Light* l : lights) {
        const Transform& t = l->transform();
        if (l->type == LightType::Directional) {
            if (haveSun) continue; // one sun; a second directional light is ignored
            haveSun = true;
            sun.direction = glm::normalize(t.forward());
            sun.color = l->color * l->intensity;
            sun.castShadows = l->castShadows;
            continue;
        }
        Lamp lamp;
        lamp.position = t.position();
        lamp.direction = glm::normalize(t.forward());
        lamp.color = l->color * l->intensity;
        lamp.range = std::max(l->range, 0.01f);
        if (l->type == LightType::Spot) {
            const float half = radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
            lamp.cosOuter = std::cos(half);
            lamp.cosInner = std::cos(half * 0.8f);
        }
        lamps.push_back(lamp);
    }
    if (!haveSun) {
        // An afternoon sun from behind the left shoulder of a driver heading +Z.
        sun = SunLight{};
        sun.direction = glm::normalize(Vec3(0.45f, -0.75f, 0.5f));
        sun.color = Vec3(1.0f, 0.96f, 0.88f);
        sun.castShadows = true;
    }
}

Frustum Frustum::fromMatrix(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Frustum f;
    f.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vec4& p : f.planes) p /= glm::length(Vec3(p));
    return f;
}

bool Frustum::intersects(const Vec3& center, const Vec3& extents) const {
    for (const Vec4& p : planes) {
        const Vec3 n(p);
        if (glm::dot(n, center) + p.w < -glm::dot(glm::abs(n), extents)) return false;
    }
    return true;
}

namespace {
/// The order opaque paints are drawn in, so that the depth test rejects what is hidden before it is
/// shaded. Facades first: the buildings hide most of what stands behind them (drawn after it, a
/// street's boxes behind them were shaded in vain). Then the plainer surfaces, vehicles and props,
/// over the detailed ground they stand on; the grass, under everything else, last.
int drawRank(int features) {
    if (features & kFacadeSurface) return 0;
    if (!(features & kDetailSurface)) return 1;
    return detailKindOf(features) == static_cast<int>(DetailTexture::Grass) - 1 ? 3 : 2;
}
struct NearFirst {
    Vec3 eye;
    float key(const RenderItem& i) const { return glm::dot(i.center - eye, i.center - eye); }
    bool operator()(const std::pair<float, const RenderItem*>& a, const std::pair<float, const RenderItem*>& b) const {
        if (a.second->shape != b.second->shape) return a.second->shape < b.second->shape;
        if (a.second->detail != b.second->detail) return a.second->detail < b.second->detail;
        const int rankA = drawRank(a.second->drawnFeatures), rankB = drawRank(b.second->drawnFeatures);
        if (rankA != rankB) return rankA < rankB;
        if (a.second->drawnFeatures != b.second->drawnFeatures) return a.second->drawnFeatures > b.second->drawnFeatures;
        return a.first < b.first;
    }
};
struct FarFirst {
    Vec3 eye;
    float key(const RenderItem& i) const { return glm::dot(i.center - eye, i.center - eye); }
    bool operator()(const std::pair<float, const RenderItem*>& a, const std::pair<float, const RenderItem*>& b) const {
        return a.first > b.first;
    }
};
struct ByShape {
    float key(const RenderItem&) const { return 0.0f; }
    bool operator()(const std::pair<float, const RenderItem*>& a, const std::pair<float, const RenderItem*>& b) const {
        if (a.second->shape != b.second->shape) return a.second->shape < b.second->shape;
        return a.second->detail < b.second->detail;
    }
};
} // namespace

void collectOpaque(const std::vector<RenderItem>& items, const Frustum& frustum, const Vec3& eye, DrawBatches& out) {
    collectSorted(
        items,
        [&](const RenderItem& i) { return !i.transparent && i.detail != kNotDrawn && frustum.intersects(i.center, i.extents); },
        NearFirst{eye}, out);
}

void collectTransparent(const std::vector<RenderItem>& items, const Frustum& frustum, const Vec3& eye, DrawBatches& out) {
    collectSorted(
        items,
        [&](const RenderItem& i) { return i.transparent && i.detail != kNotDrawn && frustum.intersects(i.center, i.extents); },
        FarFirst{eye}, out);
}

void collectCasters(const std::vector<RenderItem>& items, const Frustum& volume, DrawBatches& out,
                    const std::function<bool(const RenderItem&)>& also) {
    collectSorted(
        items,
        [&](const RenderItem& i) {
            return !i.transparent && i.castShadows && !i.tooSmall && volume.intersects(i.center, i.extents) &&
                   (!also || also(i));
        },
        ByShape{}, out, true);
}

namespace {
void boundsOf(const DrawInstance& d, Vec3& center, Vec3& extents) {
    const glm::mat3 basis(d.model);
    center = Vec3(d.model[3]);
    extents = glm::mat3(glm::abs(basis[0]), glm::abs(basis[1]), glm::abs(basis[2])) * Vec3(0.5f);
}
} // namespace

int dropOccluded(DrawBatches& batches, OcclusionBuffer& buffer, int maxOccluders) {
    int added = 0;
    for (const DrawBatch& b : batches.batches) {
        if (b.shape != MeshShape::Box) continue;
        for (int i = b.first; i < b.first + b.count && added < maxOccluders; ++i, ++added)
            buffer.addOccluder(batches.instances[static_cast<size_t>(i)].model);
    }
    if (added == 0) return 0;
    DrawBatches kept;
    int dropped = 0;
    for (const DrawBatch& b : batches.batches) {
        for (int i = b.first; i < b.first + b.count; ++i) {
            const DrawInstance& d = batches.instances[static_cast<size_t>(i)];
            Vec3 c, e;
            boundsOf(d, c, e);
            if (buffer.mayBeVisible(c, e)) appendRun(kept, b.shape, b.detail, b.features, d);
            else ++dropped;
        }
    }
    batches = std::move(kept);
    return dropped;
}

void splitByVolume(DrawBatches& all, const Frustum& volume, DrawBatches& inside) {
    DrawBatches outside;
    inside.clear();
    for (const DrawBatch& b : all.batches) {
        for (int i = b.first; i < b.first + b.count; ++i) {
            const DrawInstance& d = all.instances[static_cast<size_t>(i)];
            Vec3 c, e;
            boundsOf(d, c, e);
            appendRun(volume.intersects(c, e) ? inside : outside, b.shape, b.detail, b.features, d);
        }
    }
    all = std::move(outside);
}

void reachedBy(const DrawBatches& from, const Lamp& lamp, DrawBatches& out) {
    out.clear();
    for (const DrawBatch& b : from.batches) {
        for (int i = b.first; i < b.first + b.count; ++i) {
            const DrawInstance& d = from.instances[static_cast<size_t>(i)];
            Vec3 c, e;
            boundsOf(d, c, e);
            const Vec3 gap = glm::clamp(lamp.position, c - e, c + e) - lamp.position;
            if (glm::dot(gap, gap) < lamp.range * lamp.range) appendRun(out, b.shape, b.detail, b.features, d);
        }
    }
}

glm::ivec4 lampScreenRect(const Lamp& lamp, const Mat4& viewProjection, const glm::ivec4& pass) {
    Vec2 lo(1.0f), hi(-1.0f);
    int behind = 0;
    for (int k = 0; k < 8; ++k) {
        const Vec3 corner = lamp.position + lamp.range * Vec3((k & 1) ? 1 : -1, (k & 2) ? 1 : -1, (k & 4) ? 1 : -1);
        const Vec4 clip = viewProjection * Vec4(corner, 1.0f);
        if (clip.w <= 1e-3f) {
            ++behind;
            continue;
        }
        const Vec2 ndc = Vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    if (behind == 8) return {pass.x, pass.y, 0, 0};
    if (behind > 0) return pass; // the reach wraps round the eye: it may cover everything
    lo = glm::clamp(lo, Vec2(-1.0f), Vec2(1.0f));
    hi = glm::clamp(hi, Vec2(-1.0f), Vec2(1.0f));
    if (hi.x <= lo.x || hi.y <= lo.y) return {pass.x, pass.y, 0, 0};
    const Vec2 size(static_cast<float>(pass.z), static_cast<float>(pass.w));
    const glm::ivec2 a = glm::ivec2(glm::floor((lo * 0.5f + 0.5f) * size));
    const glm::ivec2 b = glm::ivec2(glm::ceil((hi * 0.5f + 0.5f) * size));
    return {pass.x + a.x, pass.y + a.y, b.x - a.x, b.y - a.y};
}

std::vector<Lamp> nearestLamps(const std::vector<Lamp>& lamps, const Vec3& eye, int maxCount) {
    std::vector<Lamp> out = lamps;
    // A lamp counts by how near its light reaches: a street light 30 m away with a 40 m reach
    // matters more than a tail lamp 12 m away that reaches 5 m.
    auto reachGap = [&](const Lamp& l) { return std::max(glm::distance(l.position, eye) - l.range, 0.0f); };
    auto less = [&](const Lamp& a, const Lamp& b) {
        const float ga = reachGap(a), gb = reachGap(b);
        if (ga != gb) return ga < gb;
        return glm::distance(a.position, eye) < glm::distance(b.position, eye);
    };
    const size_t n = std::min(out.size(), static_cast<size_t>(std::max(maxCount, 0)));
    std::partial_sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), less);
    out.resize(n);
    return out;
}

} // namespace hh
