#include "platform/render/draw_list.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/light.h"
#include "platform/render/shape_meshes.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

bool coversScreen(const Vec4& v) {
    constexpr float eps = 1e-4f;
    return v.x <= eps && v.y <= eps && v.x + v.z >= 1.0f - eps && v.y + v.w >= 1.0f - eps;
}

RenderItem itemFor(const MeshRenderer& r) {
    RenderItem item;
    item.shape = r.shape;
    item.castShadows = r.castShadows;
    const Material* m = r.material();
    item.transparent = m && m->transparent;

    const Transform& t = r.transform();
    const Vec3 scale = shapeScale(r.shape, r.size);
    const Mat4 model = glm::scale(glm::translate(t.localToWorldMatrix(), r.center), scale);
    const glm::mat3 basis(model);
    const glm::mat3 normal = glm::transpose(glm::inverse(basis));
    const Vec3 metres = glm::abs(r.size * t.lossyScale());

    DrawInstance& d = item.instance;
    d.model = model;
    d.normal0 = Vec4(normal[0], metres.x);
    d.normal1 = Vec4(normal[1], metres.z);
    d.normal2 = Vec4(normal[2], 0.0f);
    if (m) {
        d.color = m->color;
        d.emission = Vec4(m->emission, m->stripeSpacing);
        d.stripeColor = m->stripeColor;
    } else {
        d.color = Vec4(0.8f, 0.8f, 0.8f, 1.0f); // unpainted: light grey, so a forgotten material shows
    }

    // The unit shapes fill [-0.5, 0.5]^3, so the world box follows from the model matrix alone.
    item.center = Vec3(model[3]);
    const glm::mat3 absBasis(glm::abs(basis[0]), glm::abs(basis[1]), glm::abs(basis[2]));
    item.extents = absBasis * Vec3(0.5f);
    return item;
}

void appendRun(DrawBatches& out, MeshShape shape, const DrawInstance& instance) {
    if (out.batches.empty() || out.batches.back().shape != shape)
        out.batches.push_back({shape, static_cast<int>(out.instances.size()), 0});
    out.instances.push_back(instance);
    ++out.batches.back().count;
}

template <class Keep, class Less>
void collectSorted(const std::vector<RenderItem>& items, Keep keep, Less less, DrawBatches& out) {
    std::vector<std::pair<float, const RenderItem*>> picked;
    for (const RenderItem& item : items) {
        if (keep(item)) picked.emplace_back(0.0f, &item);
    }
    for (auto& p : picked) p.first = less.key(*p.second);
    std::sort(picked.begin(), picked.end(), [&](const auto& a, const auto& b) { return less(a, b); });
    out.clear();
    for (const auto& p : picked) appendRun(out, p.second->shape, p.second->instance);
}

} // namespace

std::vector<CameraPass> cameraPasses(const std::vector<const Camera*>& cameras, int width, int height) {
    std::vector<CameraPass> out;
    if (width <= 0 || height <= 0) return out;
    const Camera* main = nullptr;
    std::vector<const Camera*> insets;
    for (const Camera* c : cameras) {
        if (coversScreen(c->viewport)) {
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
        out.push_back(pass);
    }
    return out;
}

void FrameScene::gather(const Engine& engine) {
    cameras.clear();
    items.clear();
    lamps.clear();
    for (const Camera* c : engine.findObjectsOfType<Camera>()) {
        if (c->isActiveAndEnabled()) cameras.push_back(c);
    }
    for (const MeshRenderer* r : engine.findObjectsOfType<MeshRenderer>()) {
        if (r->isActiveAndEnabled() && r->visible) items.push_back(itemFor(*r));
    }
    bool haveSun = false;
    for (const Light* l : engine.findObjectsOfType<Light>()) {
        if (!l->isActiveAndEnabled()) continue;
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
struct NearFirst {
    Vec3 eye;
    float key(const RenderItem& i) const { return glm::dot(i.center - eye, i.center - eye); }
    bool operator()(const std::pair<float, const RenderItem*>& a, const std::pair<float, const RenderItem*>& b) const {
        if (a.second->shape != b.second->shape) return a.second->shape < b.second->shape;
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
        return a.second->shape < b.second->shape;
    }
};
} // namespace

void collectOpaque(const std::vector<RenderItem>& items, const Frustum& frustum, const Vec3& eye, DrawBatches& out) {
    collectSorted(
        items, [&](const RenderItem& i) { return !i.transparent && frustum.intersects(i.center, i.extents); },
        NearFirst{eye}, out);
}

void collectTransparent(const std::vector<RenderItem>& items, const Frustum& frustum, const Vec3& eye, DrawBatches& out) {
    collectSorted(
        items, [&](const RenderItem& i) { return i.transparent && frustum.intersects(i.center, i.extents); },
        FarFirst{eye}, out);
}

void collectCasters(const std::vector<RenderItem>& items, const Frustum& volume, DrawBatches& out) {
    collectSorted(
        items,
        [&](const RenderItem& i) { return !i.transparent && i.castShadows && volume.intersects(i.center, i.extents); },
        ByShape{}, out);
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
