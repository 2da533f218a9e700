// What the renderer draws in a frame, worked out on the CPU: the cameras in drawing order, the lit
// renderers with their world bounds, the sun and the lamps, and per camera the instances to draw
// (culled to the view, grouped by shape; transparent ones far to near).
#pragma once

#include "platform/cameras/camera.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/occlusion.h"

#include <array>
#include <functional>
#include <vector>

namespace hh {

class Engine;

struct CameraPass {
    const Camera* camera = nullptr;
    /// Pixel rectangle: x, y from the bottom left, width, height.
    glm::ivec4 pixels{0};
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 eye{0.0f};
    /// The main view: the whole screen, or all of it but a strip along one edge (a banner's).
    bool main = false;
    glm::ivec2 screen{0};
};

/// The enabled cameras to draw, in order: the main camera of highest depth (one that fills the screen,
/// or all of it but a banner's strip along one edge; the ones below it would be painted over), then
/// the cameras with smaller viewports, lowest depth first, on top.
std::vector<CameraPass> cameraPasses(const std::vector<const Camera*>& cameras, int width, int height);

/// Keeps the screen from going black when the main camera is switched off (a game does under
/// a dialogue): while `passes` has a full-screen view, `heldCamera` and `held` remember it; while it
/// has none, the remembered view (from where the camera last was) goes first, under any small views,
/// as long as that camera still exists and the screen has kept its size.
void holdFullView(std::vector<CameraPass>& passes, Ref<const Camera>& heldCamera, CameraPass& held, int width, int height);

/// One renderer (or one tile of a big surface) as the GPU reads it, per instance.
struct DrawInstance {
    Mat4 model{1.0f};
    /// Columns of the normal matrix in xyz; in w the detail texture: normal0 its layer (the
    /// `DetailTexture` less one), normal1 its tiles per metre (0 for none), normal2 one over the
    /// distance at which it has faded into its mean.
    Vec4 normal0{0.0f}, normal1{0.0f}, normal2{0.0f};
    Vec4 color{1.0f};
    Vec4 emission{0.0f}; // w: stripe spacing in metres, 0 for none
    Vec4 stripeColor{1.0f};
    /// Where the piece lies on its surface in metres (stripes are painted in metres): its size along
    /// local X and Z, then the offset of its centre from the surface's centre.
    Vec4 surface{1.0f, 1.0f, 0.0f, 0.0f};
    /// The material's window bays on upright faces; w how far, far off, they fade into their mean.
    Vec4 facade{0.0f};
};

/// What a lit surface paints over its colour; each set has a shader of its own, so that a surface
/// pays only for what it shows (a software rasteriser runs every line of a shader on every pixel).
enum SurfaceFeature : int {
    kPlainSurface = 0,
    kStripedSurface = 1, // lane stripes on its top
    kFacadeSurface = 2,  // window bays on its upright faces
    kDetailSurface = 4,  // a detail texture (brick, asphalt, grass...) near by
    kSurfaceFeatureSets = 8,
    // With kDetailSurface, the bits from here up hold which texture (`DetailTexture` less one), so
    // that a batch draws with one.
    kDetailKindShift = 3,
};
inline int detailKindOf(int features) { return features >> kDetailKindShift; }
/// The distance in metres at which a detail texture of `scale` metres a tile has faded into its mean
/// (over the last third of it); beyond it a surface is drawn without it.
float detailFadeMetres(float scale);
/// The features an instance's material asks for.
int surfaceFeatures(const DrawInstance& d);

/// An item's `detail` when the view does not draw it.
inline constexpr int kNotDrawn = -1;

struct RenderItem {
    MeshShape shape = MeshShape::Box;
    int features = kPlainSurface; // as the material asks
    bool transparent = false;
    bool castShadows = true;
    Vec3 center{0.0f};  // world bounding box
    Vec3 extents{0.0f}; // half sizes
    DrawInstance instance;
    /// Its renderer's record of how it was last drawn (shared by a surface's tiles); the shadow
    /// cache reads and marks it.
    MeshRenderer::DrawnPose* pose = nullptr;
    // What the view being drawn makes of it (`chooseDetail`; until then, the whole of it).
    int detail = 0;                    // the mesh's level of detail, or kNotDrawn
    int drawnFeatures = kPlainSurface; // `features`, less a facade or detail texture too far off to show
    bool tooSmall = false;             // a pixel or so on screen: neither drawn nor casting a shadow
};

struct SunLight {
    Vec3 direction{0.0f, -1.0f, 0.0f}; // the way the light travels
    Vec3 color{1.0f};
    bool castShadows = true;
};

struct Lamp {
    Vec3 position{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Vec3 color{1.0f}; // already times intensity
    float range = 10.0f;
    float cosOuter = -2.0f; // a point lamp lights every way
    float cosInner = -2.0f;
};

/// Planes and flat boxes longer than this are drawn as tiles of at most this size, so that culling,
/// shadow look-ups and lamps deal only with the part of a long road or a wide ground near them.
inline constexpr float kTileMetres = 40.0f;

/// Everything lit and visible in the loaded scenes this frame, gathered once for every camera.
struct FrameScene {
    std::vector<const Camera*> cameras;
    std::vector<RenderItem> items;
    SunLight sun;
    std::vector<Lamp> lamps;

    void gather(const Engine& engine);
};

/// The six planes of a view volume, each (normal, d) with normal pointing inside.
struct Frustum {
    std::array<Vec4, 6> planes{};
    static Frustum fromMatrix(const Mat4& viewProjection);
    bool intersects(const Vec3& center, const Vec3& extents) const;
};

struct DrawBatch {
    MeshShape shape;
    int first; // index of the first instance
    int count;
    int features = kPlainSurface;
    int detail = 0; // the shape's level of detail
};

struct DrawBatches {
    std::vector<DrawInstance> instances;
    std::vector<DrawBatch> batches;
    void clear() {
        instances.clear();
        batches.clear();
    }
};

/// The fog of a camera's view: none nearer than x metres, nothing but the fog's colour from y on.
Vec2 fogRange(const Camera& camera);
/// Pixels a metre spans on the screen one metre in front of the eye.
float pixelsPerMetre(const CameraPass& pass);

/// Sizes on screen, in pixels across an item's bounding sphere, that pick a round shape's mesh: the
/// finest from the first on, the middle one from the second, else the coarsest. Below the smallest
/// an item is not drawn at all, nor its shadow, unless it glows.
inline constexpr float kFinestDetailPixels = 48.0f;
inline constexpr float kMiddleDetailPixels = 16.0f;
inline constexpr float kSmallestDrawnPixels = 1.5f;
/// Window panes smaller on screen than this (in pixels high or wide) are too small to show: there a
/// facade is drawn in the plain shader as the mean of its wall and glass. From twice this size the
/// window grid fades toward that mean, so that the change does not show.
inline constexpr float kFlatFacadePixels = 1.5f;
/// A facade's window pane (the smaller of its width and height) in metres.
float facadePaneMetres(const Vec4& facade);

/// Works out what `pass` draws of each item: its mesh's level of detail by its size on screen,
/// nothing of one that is a pixel or so across or wholly in the full fog, and no window grid on
/// a facade whose panes are too small to see. The collect functions below follow it.
void chooseDetail(std::vector<RenderItem>& items, const CameraPass& pass);
/// What `chooseDetail` would leave out or simplify, kept: every item drawn at its finest mesh, with
/// all its paint (the plain way, to compare with).
void drawEverything(std::vector<RenderItem>& items);

/// Opaque items seen by `frustum`, one batch per shape, level of detail and feature set (facades first),
/// near to far inside a batch so that hidden surfaces are rejected by depth before they are shaded.
void collectOpaque(const std::vector<RenderItem>& items, const Frustum& frustum, const Vec3& eye, DrawBatches& out);
/// Transparent items seen by `frustum`, far to near; consecutive items of one shape and feature set
/// share a batch.
void collectTransparent(const std::vector<RenderItem>& items, const Frustum& frustum, const Vec3& eye, DrawBatches& out);
/// Opaque shadow casters inside the sun's shadow volume, at the view's levels of detail (the coarsest
/// for what the view leaves out); when `also` is given, only those it keeps (it sees each caster once).
void collectCasters(const std::vector<RenderItem>& items, const Frustum& volume, DrawBatches& out,
                    const std::function<bool(const RenderItem&)>& also = {});
/// Drops the instances that the nearest opaque boxes of `batches` (at most `maxOccluders`) hide
/// wholly from the view `buffer` was begun with. Returns how many were dropped.
int dropOccluded(DrawBatches& batches, OcclusionBuffer& buffer, int maxOccluders);
/// Moves the instances that `volume` holds (the reach of the sun's shadow map) from `all` into
/// `inside`, keeping their order; the rest stay in `all`.
void splitByVolume(DrawBatches& all, const Frustum& volume, DrawBatches& inside);
/// The instances of `from` that `lamp` reaches, in their order.
void reachedBy(const DrawBatches& from, const Lamp& lamp, DrawBatches& out);
/// The part of `pass` (a pixel rectangle) that a lamp's reach can cover on screen, or a rectangle of
/// no area when it covers none of it.
glm::ivec4 lampScreenRect(const Lamp& lamp, const Mat4& viewProjection, const glm::ivec4& pass);
/// At most `maxCount` lamps, those whose light comes nearest to `eye`.
std::vector<Lamp> nearestLamps(const std::vector<Lamp>& lamps, const Vec3& eye, int maxCount);

} // namespace hh
