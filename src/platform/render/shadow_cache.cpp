#include "platform/render/shadow_cache.h"

#include "platform/core/log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

constexpr float kBehind = 200.0f; // tall things far up-sun still throw shadows into view
/// Past this many separate rectangles to restore, one round them all costs less than the calls.
constexpr std::size_t kMaxDirtyRects = 24;

Vec3 lightUpFor(const Vec3& dir) { return std::abs(dir.y) > 0.99f ? kForward : kUp; }

/// The sun's orthographic view of a box `half` metres each way across round `centre`, reaching
/// kBehind further up-sun.
Mat4 lightBox(const Vec3& centre, float half, const Vec3& dir) {
    const Mat4 view = glm::lookAtLH(centre - dir * (half + kBehind), centre, lightUpFor(dir));
    const Mat4 projection = glm::orthoLH_NO(-half, half, -half, half, 0.1f, 2.0f * half + kBehind);
    return projection * view;
}

/// `centre` moved onto the nearest whole texel below it across the sun's view: the texels of every
/// map of this texel size then lie on one grid, so shadow edges do not crawl as the map moves.
Vec3 snapped(const Vec3& centre, const Vec3& dir, float texel) {
    const Mat4 rotation = glm::lookAtLH(Vec3(0.0f), dir, lightUpFor(dir));
    Vec3 local = Vec3(rotation * Vec4(centre, 1.0f));
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    return Vec3(glm::inverse(rotation) * Vec4(local, 1.0f));
}

bool overlap(const glm::ivec4& a, const glm::ivec4& b, int gap) {
    return a.x <= b.x + b.z + gap && b.x <= a.x + a.z + gap && a.y <= b.y + b.w + gap && b.y <= a.y + a.w + gap;
}

glm::ivec4 unite(const glm::ivec4& a, const glm::ivec4& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.z, b.x + b.z), y1 = std::max(a.y + a.w, b.y + b.w);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

ShadowCache::~ShadowCache() {
    for (Target* t : {&m_live, &m_still}) {
        if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
        if (t->texture) glDeleteTextures(1, &t->texture);
    }
}

void ShadowCache::makeTarget(Target& t, int size, bool compared) {
    if (!t.fbo) glGenFramebuffers(1, &t.fbo);
    if (!t.texture) glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    if (compared) {
        // Outside the map is outside every shadow.
        const float lit[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // Compared and filtered over the four nearest texels: shadow edges come out smooth, not stepped.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) m_log.error("shadow map framebuffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowCache::ensureTargets(int size, bool cached) {
    if (size != m_size) {
        makeTarget(m_live, size, true);
        if (m_still.texture) makeTarget(m_still, size, false);
        m_size = size;
        m_epoch = 0;
    }
    if (cached && !m_still.texture) makeTarget(m_still, size, false);
}

void ShadowCache::drawInto(const Target& t, bool clear, const DrawBatches& batches, const DrawDepth& draw) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, m_size, m_size);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    if (batches.instances.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Only the faces turned away from the sun go into the map: half the work, no shadow acne on the
    // lit faces, and a ground facing the sun costs nothing (it has nothing below it to shade).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    // The map holds back faces, which the sun does not light anyway: a lit face is compared with the
    // far side of its own shape and never shades itself. So the bias stays small, without a slope
    // term: a slope term pushes the steep far side of a vehicle back past the ground it stands on and
    // its shadow goes missing.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 2.0f);
    draw(m_lightViewProj, batches);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
}

void ShadowCache::restore(const glm::ivec4& r) {
    // A blit, not a copy: a software rasteriser queues a blit behind the frame still being drawn,
    // where a copy would wait for that frame to finish.
    if (r.z <= 0 || r.w <= 0) return;
    m_stats.copiedTexels += static_cast<std::int64_t>(r.z) * r.w;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_still.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_live.fbo);
    glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, r.x, r.y, r.x + r.z, r.y + r.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

glm::ivec4 ShadowCache::footprint(const DrawInstance& d) const {
    // The map's projection is orthographic: the box's footprint is its centre's give or take its
    // half sizes seen along the map's axes.
    const glm::mat3 basis(d.model);
    const Vec3 extents = glm::mat3(glm::abs(basis[0]), glm::abs(basis[1]), glm::abs(basis[2])) * Vec3(0.5f);
    const Vec4 c = m_lightViewProj * Vec4(Vec3(d.model[3]), 1.0f);
    const Mat4& m = m_lightViewProj;
    const Vec2 reach(std::abs(m[0][0]) * extents.x + std::abs(m[1][0]) * extents.y + std::abs(m[2][0]) * extents.z,
                     std::abs(m[0][1]) * extents.x + std::abs(m[1][1]) * extents.y + std::abs(m[2][1]) * extents.z);
    const float s = static_cast<float>(m_size);
    const Vec2 lo = (Vec2(c) - reach) * 0.5f * s + 0.5f * s, hi = (Vec2(c) + reach) * 0.5f * s + 0.5f * s;
    const int x0 = std::clamp(static_cast<int>(std::floor(lo.x)) - 1, 0, m_size);
    const int y0 = std::clamp(static_cast<int>(std::floor(lo.y)) - 1, 0, m_size);
    const int x1 = std::clamp(static_cast<int>(std::ceil(hi.x)) + 1, 0, m_size);
    const int y1 = std::clamp(static_cast<int>(std::ceil(hi.y)) + 1, 0, m_size);
    return {x0, y0, x1 - x0, y1 - y0};
}

void ShadowCache::fitCached(const Request& rq) {
    // Centred on the sphere, a margin wider all round, on whole texels.
    m_half = std::ceil(rq.radius * (1.0f + rq.margin));
    m_texel = 2.0f * m_half / static_cast<float>(m_size);
    m_centre = snapped(rq.centre, rq.sunDirection, m_texel);
    m_sun = rq.sunDirection;
    m_margin = rq.margin;
    m_lightViewProj = lightBox(m_centre, m_half, rq.sunDirection);
}

void ShadowCache::update(const std::vector<RenderItem>& items, const Request& rq, const DrawDepth& draw) {
    m_stats = {};
    // Uncached, the map covers the sphere alone: as many texels fewer as keep their size.
    ensureTargets(rq.cached ? rq.mapSize : static_cast<int>(std::lround(static_cast<float>(rq.mapSize) / (1.0f + rq.margin))),
                  rq.cached);
    const Vec3 dir = rq.sunDirection;
    m_shaded = Frustum::fromMatrix(lightBox(rq.centre, rq.radius, dir));

    if (!rq.cached) {
        // Every caster, every frame, into a map as wide as the sphere.
        m_half = rq.radius;
        m_texel = 2.0f * m_half / static_cast<float>(m_size);
        m_lightViewProj = lightBox(snapped(rq.centre, dir, m_texel), m_half, dir);
        collectCasters(items, Frustum::fromMatrix(m_lightViewProj), m_batches);
        m_stats.movingCasters = static_cast<int>(m_batches.instances.size());
        drawInto(m_live, true, m_batches, draw);
        m_epoch = 0; // the live map no longer holds the cached one
        m_dirty.clear();
        ++m_redraws;
        m_stats.redrawn = true;
        return;
    }

    // A sun that turned since the last frame (a light riding with a turning camera) would have the
    // still world drawn into the cached map and then all of it copied, maybe every frame: it is drawn
    // straight into the live map instead, on the cached map's grid, and cached once the sun stays put.
    const bool sunTurning = m_updated && dir != m_lastSun;
    m_updated = true;
    m_lastSun = dir;
    if (sunTurning) {
        fitCached(rq);
        collectCasters(items, Frustum::fromMatrix(m_lightViewProj), m_batches);
        m_stats.movingCasters = static_cast<int>(m_batches.instances.size());
        drawInto(m_live, true, m_batches, draw);
        m_epoch = 0;
        m_dirty.clear();
        ++m_redraws;
        m_stats.redrawn = true;
        return;
    }

    // The cached map still serves while it holds the sphere, with its sun, and every shape drawn
    // into it is still there, unmoved (a shape that moves or goes drops its mark).
    bool keep = m_epoch != 0 && dir == m_sun && rq.margin == m_margin;
    if (keep) {
        const Mat4 rotation = glm::lookAtLH(Vec3(0.0f), dir, lightUpFor(dir));
        const Vec3 off = glm::abs(Vec3(rotation * Vec4(rq.centre - m_centre, 0.0f)));
        keep = rq.radius + std::max({off.x, off.y, off.z}) <= m_half;
    }
    if (keep) {
        int members = 0;
        for (const RenderItem& i : items) members += i.pose && i.pose->cachedIn == m_epoch ? 1 : 0;
        keep = members == m_members;
    }

    if (!keep) {
        fitCached(rq);
        m_epoch = m_lastEpoch = std::max(rq.frame, m_lastEpoch + 1);
        const auto settled = [&](const RenderItem& i) {
            const MeshRenderer::DrawnPose* p = i.pose;
            return p && (p->changedFrame == 0 || rq.frame >= p->changedFrame + kSettleFrames);
        };
        collectCasters(items, Frustum::fromMatrix(m_lightViewProj), m_batches, [&](const RenderItem& i) {
            if (!settled(i)) return false;
            i.pose->cachedIn = m_epoch;
            return true;
        });
        m_stats.stillCasters = static_cast<int>(m_batches.instances.size());
        m_members = 0;
        for (const RenderItem& i : items) m_members += i.pose && i.pose->cachedIn == m_epoch ? 1 : 0;
        drawInto(m_still, true, m_batches, draw);
        m_dirty.assign(1, glm::ivec4(0, 0, m_size, m_size));
        ++m_redraws;
        m_stats.redrawn = true;
    }

    // Back to the still world where the moving casters were last frame, then this frame's over it.
    for (const glm::ivec4& r : m_dirty) restore(r);
    m_dirty.clear();
    collectCasters(items, m_shaded, m_batches,
                   [&](const RenderItem& i) { return !(i.pose && i.pose->cachedIn == m_epoch); });
    m_stats.movingCasters = static_cast<int>(m_batches.instances.size());
    if (m_stats.movingCasters > 0) {
        drawInto(m_live, false, m_batches, draw);
        // Where they went, as a few rectangles: what lies close together is restored in one.
        for (const DrawInstance& d : m_batches.instances) {
            glm::ivec4 r = footprint(d);
            if (r.z <= 0 || r.w <= 0) continue;
            bool merged = false;
            for (glm::ivec4& m : m_dirty) {
                if (!overlap(m, r, 8)) continue;
                m = unite(m, r);
                merged = true;
                break;
            }
            if (!merged) m_dirty.push_back(r);
        }
        if (m_dirty.size() > kMaxDirtyRects) {
            glm::ivec4 all = m_dirty.front();
            for (const glm::ivec4& r : m_dirty) all = unite(all, r);
            m_dirty.assign(1, all);
        }
    }
}

} // namespace hh
