// The OpenGL 3.3 core renderer: instanced shapes lit by the sun (with a shadow map when the quality
// settings ask for it), the sky's ambient light and the nearest lamps, with emission, lane stripes,
// distance fog, a sky gradient and transparent surfaces drawn last, far to near.
#pragma once

#include "platform/render/draw_list.h"
#include "platform/render/frame_budget.h"
#include "platform/render/renderer.h"
#include "platform/render/shadow_cache.h"
#include "platform/render/shape_meshes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>

namespace hh {

class Log;

class GlRenderer : public Renderer {
public:
    /// Needs the OpenGL context that it will draw with to be current, now and until it is destroyed.
    explicit GlRenderer(Log& log);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void render(const Engine& engine, int width, int height) override;
    bool writeScreenshot(const std::filesystem::path& file, int width, int height) override;
    /// Waits for the previous frame to be finished before this one is shown, so that at most one frame
    /// is ever queued (a driver that never throttles would otherwise pile frames up, each holding its
    /// buffers, and report a frame rate it does not reach). Waiting here rather than before drawing
    /// lets a software rasteriser finish the last frame while this one's commands are recorded.
    void frameDrawn() override;
    /// Marks the end of the frame, for the next one to wait on.
    void frameShown() override;
    /// Feeds the frame budget that decides whether the edges are smoothed after drawing.
    void frameWorked(float seconds) override;
    /// The frame time to keep to: smoothing the edges after drawing is held back while frames take
    /// longer with it (0, the default, always smooths where the quality level asks for it).
    void setFrameBudget(float seconds) { m_smoothingBudget.setBudget(seconds); }

    /// What the last frame drew, for the benchmarks and a development readout.
    struct Stats {
        int cameras = 0;
        int instances = 0; // after culling, all cameras
        int drawCalls = 0;
        int shadowCasters = 0;
        int lampPasses = 0;
        int occluded = 0; // in view but hidden behind nearer boxes
        int samples = 0;  // anti-aliasing samples per pixel, 0 for none
        bool smoothedEdges = false; // the view's edges smoothed in a pass after it was drawn
        bool smoothingHeldBack = false; // the quality asks for smoothing, the frame budget has no room
        int shadowMapSize = 0; // 0 when no shadow map was drawn
        int movingShadowCasters = 0; // drawn over the cached map of the still world
        bool shadowMapRedrawn = false; // the still world was drawn into the shadow map again
        std::int64_t shadowTexelsCopied = 0; // put back from the cached map of the still world
    };
    const Stats& stats() const { return m_stats; }

    /// With the cache off, every shadow caster is drawn into the shadow map every frame (for comparison).
    void setShadowCache(bool on) { m_cacheShadows = on; }
    /// With smoothing off, no quality level smooths its edges after drawing (to compare the rest of the frame).
    void setEdgeSmoothing(bool on) { m_smoothingAllowed = on; }
    /// Plain drawing, for comparison: every item in view drawn whole (no levels of detail, nothing
    /// left out for being tiny, far in the fog or hidden behind buildings) and every shadow caster
    /// drawn into the shadow map every frame, as the renderer drew before it learnt to skip work.
    void setPlainDrawing(bool on) {
        m_plain = on;
        m_cacheShadows = !on;
    }
    /// How many times the still world has been drawn into the shadow map.
    std::uint64_t shadowRedraws() const { return m_shadowCache.redraws(); }

    struct SkyColors {
        Vec3 horizon, zenith;
    };

private:
    struct Settings {
        int maxLamps = 4;
        int shadowMode = 0; // 0 none, 1 hard, 2 filtered
        int shadowMapSize = 1024;
        float shadowDistance = 60.0f;
        float shadowMargin = 0.5f; // how much wider than the view's shadowed part the map reaches
        int samples = 0; // multisampled anti-aliasing, 0 for none
        bool smoothEdges = false; // without multisampling, smooth the edges after drawing
        bool detail = true; // detail textures (brick, asphalt...) near by; plain colours without
    };
    Settings settingsFor(const Engine& engine) const;
    /// The lit program for a shadow mode, or for adding one lamp's light, and a surface's features
    /// (`SurfaceFeature` bits); compiled on first use.
    std::uint32_t litProgram(int shadowMode, bool lampPass, int features);
    void drawPass(const CameraPass& pass, const Settings& settings, bool withShadows);
    /// How dark it is, 0 by day to 1 at night, from the sun's light.
    float nightShare() const;
    void setCommon(std::uint32_t program, const CameraPass& pass, const Camera& cam, const SkyColors& sky);
    void drawLit(int shadowMode, const CameraPass& pass, const Camera& cam, const SkyColors& sky,
                 const Mat4* shadowMatrix, const DrawBatches& batches);
    void drawLamps(const std::vector<Lamp>& lamps, const CameraPass& pass, const Camera& cam, const SkyColors& sky,
                   bool haveNearBatches);
    Mat4 renderShadowMap(const CameraPass& pass, const Settings& settings);
    /// Draws the batches; before each batch whose surface features differ from the last one's, `use`
    /// (when given) binds the program for them.
    void drawBatches(const DrawBatches& batches, const std::function<void(int features)>& use = {});
    /// The framebuffer the 3-D view is drawn into: a multisampled one when `samples` > 0 and the
    /// driver offers it (resolved onto the window's at the end of the frame), else the window's.
    std::uint32_t ensureTarget(int samples, int width, int height);
    /// The framebuffer the view is drawn into for its edges to be smoothed onto the window's, or 0
    /// when the driver cannot make one.
    std::uint32_t ensureSmoothTarget(int width, int height);

    Log& m_log;
    FrameScene m_scene;
    /// The last full-screen view drawn, held while no full-screen camera is on (a game switches its
    /// camera off under a dialogue): the frozen scene stays behind the dialogue, not a black screen.
    Ref<const Camera> m_heldCamera;
    CameraPass m_heldPass;
    DrawBatches m_batches;      // this pass's opaque (or transparent) instances
    DrawBatches m_nearBatches;  // the opaque ones the shadow map covers
    DrawBatches m_lampBatches;  // the ones one lamp reaches
    Frustum m_shadowVolume;
    OcclusionBuffer m_occlusion;
    Stats m_stats;

    std::map<int, std::uint32_t> m_litPrograms;
    std::uint32_t m_depthProgram = 0, m_skyProgram = 0, m_smoothProgram = 0;
    /// Every shape at every level of detail (one level for the shapes that have one), shape by shape.
    static constexpr int kMeshes = kMeshShapeCount * kDetailLevels;
    std::array<std::uint32_t, kMeshes> m_vaos{}, m_vertexBuffers{}, m_indexBuffers{};
    std::array<int, kMeshes> m_indexCounts{};
    std::uint32_t m_instanceBuffer = 0;
    std::uint32_t m_skyVao = 0;
    std::array<std::uint32_t, kDetailTextureKinds> m_detailTextures{}; // made at start, by `DetailTexture` less one
    ShadowCache m_shadowCache;
    FrameBudget m_smoothingBudget;
    bool m_cacheShadows = true;
    bool m_plain = false;
    bool m_smoothingAllowed = true;
    std::uint64_t m_frame = 0; // the engine's frame count
    std::uint32_t m_target = 0; // the framebuffer drawn into this frame
    std::uint32_t m_msaaFbo = 0, m_msaaColor = 0, m_msaaDepth = 0;
    int m_msaaSamples = 0, m_msaaWidth = 0, m_msaaHeight = 0, m_maxSamples = -1;
    std::uint32_t m_smoothFbo = 0, m_smoothColor = 0, m_smoothDepth = 0;
    int m_smoothWidth = 0, m_smoothHeight = 0;
    void* m_frameFence = nullptr; // GLsync of the last frame shown
    float m_shadowTexelWorld = 0.0f; // metres per shadow-map texel this frame
    double m_skyTime = 0.0;          // game time, which the clouds drift with
    bool m_night = false;            // some windows are lit: the sun is weak this frame
    bool m_detail = true;            // this frame's surfaces show their detail textures
};

} // namespace hh
