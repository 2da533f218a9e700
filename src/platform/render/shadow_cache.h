// The sun's shadow map, drawn so that a software rasteriser pays little for it each frame: the still
// world goes into a cached map whose projection stays put while the view stays well inside it, and
// every frame only the moving casters are drawn over a copy of it, into the map the lit shader reads.
#pragma once

#include "platform/render/draw_list.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace hh {

class Log;

class ShadowCache {
public:
    /// Needs the OpenGL context to be current whenever it is updated or destroyed.
    explicit ShadowCache(Log& log) : m_log(log) {}
    ~ShadowCache();
    ShadowCache(const ShadowCache&) = delete;
    ShadowCache& operator=(const ShadowCache&) = delete;

    struct Request {
        /// The sphere around the part of the view that gets shadows.
        Vec3 centre{0.0f};
        float radius = 1.0f;
        Vec3 sunDirection{0.0f, -1.0f, 0.0f}; // the way the light travels
        int mapSize = 1024;                   // texels along a side
        /// How much wider the cached map reaches than the sphere, as a share of its radius: the
        /// view moves that far before the still world is drawn again.
        float margin = 0.5f;
        std::uint64_t frame = 0; // the engine's frame count
        /// Off: every caster every frame, into a map fitted to the sphere alone (with the texels of
        /// the same size, so fewer of them).
        bool cached = true;
    };
    /// Draws the depth of `batches` seen through `lightViewProj` into the bound framebuffer.
    using DrawDepth = std::function<void(const Mat4& lightViewProj, const DrawBatches& batches)>;

    /// Brings the map up to date for this frame.
    void update(const std::vector<RenderItem>& items, const Request& request, const DrawDepth& draw);

    /// The depth texture to look shadows up in (compared, filtered over the four nearest texels).
    std::uint32_t texture() const { return m_live.texture; }
    int size() const { return m_size; }
    /// World to the map's clip space.
    const Mat4& lightViewProj() const { return m_lightViewProj; }
    /// What gets shadows this frame: the box around the view's sphere, stretched up-sun for tall casters.
    const Frustum& shadedVolume() const { return m_shaded; }
    float texelMetres() const { return m_texel; }

    struct Stats {
        int stillCasters = 0;  // drawn into the cached map this frame (0 when it was kept)
        int movingCasters = 0; // drawn over it this frame
        bool redrawn = false;  // the still world was drawn again this frame
        std::int64_t copiedTexels = 0; // copied back from the cached map this frame
    };
    const Stats& stats() const { return m_stats; }
    /// How many times the still world has been drawn.
    std::uint64_t redraws() const { return m_redraws; }

    /// Frames a shape that moved must stand still before it goes into the cached map: what moved once
    /// (a vehicle waiting at a light) will likely move again, and each time would cost a redraw.
    static constexpr std::uint64_t kSettleFrames = 300;

private:
    struct Target {
        std::uint32_t fbo = 0, texture = 0;
    };
    void ensureTargets(int size, bool cached);
    /// Places the cached map's projection round the request's sphere and sun.
    void fitCached(const Request& request);
    void makeTarget(Target& t, int size, bool compared);
    void drawInto(const Target& t, bool clear, const DrawBatches& batches, const DrawDepth& draw);
    /// Copies a rectangle of texels of the cached map onto the live one.
    void restore(const glm::ivec4& rect);
    /// The texels that an instance's box covers in the map, a texel wider all round.
    glm::ivec4 footprint(const DrawInstance& d) const;

    Log& m_log;
    Target m_live, m_still;
    int m_size = 0;
    Mat4 m_lightViewProj{1.0f};
    Frustum m_shaded;
    float m_texel = 0.0f;
    // The cached map's projection, and which shapes are in it.
    Vec3 m_centre{0.0f}, m_sun{0.0f};
    float m_half = 0.0f, m_margin = 0.0f;
    std::uint64_t m_epoch = 0; // marks the shapes drawn into the cached map; 0 when there is none
    std::uint64_t m_lastEpoch = 0;
    int m_members = 0;         // items whose shapes are in it
    std::vector<glm::ivec4> m_dirty; // the live map's texels the moving casters covered last frame
    Vec3 m_lastSun{0.0f};            // the sun of the last update
    bool m_updated = false;
    DrawBatches m_batches;
    Stats m_stats;
    std::uint64_t m_redraws = 0;
};

} // namespace hh
