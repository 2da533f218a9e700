#include "platform/render/gl_renderer.h"

#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/render/procedural_textures.h"
#include "platform/render/shape_meshes.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace hh {

namespace {

constexpr int kMaxLamps = 8;
/// The nearest boxes that go into the occlusion buffer: enough for a street's front rows.
constexpr int kMaxOccluders = 256;
/// The texture unit of the detail textures (the shadow map is on unit 0).
constexpr int kDetailTextureUnit = 1;

// The lit shader comes in variants by #define (SHADOWS 0, 1 or 2; LAMP 0 or 1; STRIPES, FACADE and
// DETAIL for the surface's paint), because a software rasteriser runs both sides of every branch: code for a
// feature that is off must not be there at all. The sun and the sky's ambient light are worked out per vertex (exact on the flat faces most
// shapes have); shadows, stripes and fog per pixel. Lamps are added afterwards, one pass per lamp,
// cut to the part of the screen it can reach, so a lamp costs only where it shines.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iN0;
layout(location = 7) in vec4 iN1;
layout(location = 8) in vec4 iN2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmission;
layout(location = 11) in vec4 iStripeColor;
layout(location = 12) in vec4 iSurface;
layout(location = 13) in vec4 iFacade;
uniform mat4 uViewProj;
uniform vec3 uFogColor;
uniform float uNight;
invariant gl_Position; // the lamp passes must land on exactly the depths of the first pass
out vec3 vWorld;
flat out vec4 vColor;
flat out vec4 vEmission; // w: stripe spacing, 0 on the sides of a striped shape
#if STRIPES
out vec2 vStripe;
flat out vec4 vStripeColor;
#endif
// A window pane is 0.6 of a bay wide and 0.52 of a storey high: on average glass covers this share of a
// facade, and the glass shows the sky's colour by this much.
const float kPaneShare = 0.6 * 0.52;
const float kGlassSky = 0.45;
#if FACADE
// Bay width, storey height, lit share, how far the windows have faded into their mean; 0 off the
// upright faces.
flat out vec4 vFacade;
out vec2 vFacadeCell;  // bays across and storeys up the face
#endif
#if DETAIL
// The detail texture: laid flat on the ground and along the face on walls, in tiles.
out vec2 vDetailUv;
flat out float vDetailFade; // one over the distance at which it has faded into its mean
#endif
#if LAMP
out vec3 vNormal;
#else
uniform vec3 uToSun;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec3 vAmbient;
out float vSun;
#endif
#if SHADOWS
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
out vec4 vShadow;
#endif
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(iN0.xyz, iN1.xyz, iN2.xyz) * aNormal);
    vWorld = world.xyz;
    vColor = iColor;
    vEmission = vec4(iEmission.xyz, aNormal.y > 0.5 ? iEmission.w : 0.0);
#if STRIPES
    vStripe = aPos.xz * iSurface.xy + iSurface.zw;
    vStripeColor = iStripeColor;
#endif
#if FACADE
    vFacade = abs(n.y) < 0.5 ? iFacade : vec4(0.0);
    vFacadeCell = vec2(dot(world.xz, vec2(-n.z, n.x)), world.y) / max(iFacade.xy, vec2(1e-3));
#else
    if (iFacade.y > 0.0 && abs(n.y) < 0.5) {
        // A facade too far off for its windows to show: the mean of its wall and windows.
        vColor.rgb = mix(iColor.rgb, mix(vec3(0.1, 0.13, 0.18), uFogColor, kGlassSky), kPaneShare);
        vEmission.rgb += kPaneShare * iFacade.z * uNight * vec3(1.0, 0.8, 0.45);
    }
#endif
#if DETAIL
    vDetailUv = (abs(n.y) > 0.5 ? world.xz : vec2(dot(world.xz, vec2(-n.z, n.x)), world.y)) * iN1.w;
    vDetailFade = iN2.w;
#endif
#if LAMP
    vNormal = n;
#else
    vAmbient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vSun = max(dot(n, uToSun), 0.0);
#endif
#if SHADOWS
    vShadow = uShadowMatrix * vec4(world.xyz + n * uNormalOffset, 1.0);
#endif
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorld;
flat in vec4 vColor;
flat in vec4 vEmission;
#if STRIPES
in vec2 vStripe;
flat in vec4 vStripeColor;
#endif
#if FACADE
flat in vec4 vFacade;
in vec2 vFacadeCell;
const float kPaneShare = 0.6 * 0.52; // as in the vertex shader
const float kGlassSky = 0.45;
#endif
#if DETAIL
in vec2 vDetailUv;
flat in float vDetailFade;
uniform sampler2D uDetail; // a multiplier of the colour's brightness, 128/255 for one
#endif
uniform vec3 uEye;
uniform float uNight; // 0 by day, 1 at night: lit windows glow
uniform vec3 uFogColor;
uniform vec2 uFogRange;
#if LAMP
in vec3 vNormal;
uniform vec4 uLampPos;   // position, range
uniform vec4 uLampColor; // colour, cos of the inner cone
uniform vec4 uLampDir;   // direction, cos of the outer cone (below -1 for a point lamp)
#else
in vec3 vAmbient;
in float vSun;
uniform vec3 uSunColor;
#endif
#if SHADOWS
in vec4 vShadow;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
#endif
out vec4 fragColor;

// 1 inside a painted band of this half width, softened over `aa` (the screen-space rate of the
// continuous coordinate: the wrapped one jumps where it wraps).
float band(float v, float halfWidth, float aa) {
    aa = max(aa, 1e-4);
    return 1.0 - smoothstep(halfWidth - aa, halfWidth + aa, abs(v));
}

void main() {
    vec4 base = vColor;
    vec3 glow = vec3(0.0);
    float dist = length(uEye - vWorld);
#if DETAIL
    // Under the paint: lane stripes and windows are painted over it. One look-up of the nearest mipmap,
    // fading into the mean over the last third of the fade distance; none beyond it (a block of pixels
    // all that far off skips it).
    float fade = dist * vDetailFade * 3.0 - 2.0;
    if (fade < 1.0) {
        float grain = mix(texture(uDetail, vDetailUv).r * (255.0 / 128.0), 1.0, max(fade, 0.0));
        // Lighter texels a little warmer, darker ones cooler: two greens in grass, warm and cool bricks.
        base.rgb *= grain + (grain - 1.0) * vec3(0.15, 0.0, -0.3);
    }
#endif
#if STRIPES
    float spacing = vEmission.w;
    if (spacing > 0.0) {
        // Lines along the surface every spacing metres across it, dashed 3 m on, 3 m off.
        float across = vStripe.x - spacing * floor(vStripe.x / spacing + 0.5);
        float along = fract(vStripe.y / 6.0) - 0.25;
        vec2 aa = fwidth(vStripe);
        float paint = band(across, 0.08, aa.x) * band(along, 0.25, aa.y / 6.0);
        base = mix(base, vStripeColor, paint * vStripeColor.a);
    }
#endif
#if FACADE
    if (vFacade.y > 0.0) {
        // A grid of windows: a pane in the middle of each bay, between sill and lintel of each storey.
        vec2 cell = vFacadeCell;
        vec2 f = fract(cell) - vec2(0.5, 0.55);
        vec2 aa = fwidth(cell);
        float pane = band(f.x, 0.3, aa.x) * band(f.y, 0.26, aa.y) * step(1.0, cell.y);
        // Far off, the grid fades into its mean (panes a pixel or two across only flicker), so that the
        // plain shader, which paints the mean beyond, takes over unseen.
        float far = vFacade.w;
        vec3 glass = mix(vec3(0.1, 0.13, 0.18), uFogColor, kGlassSky - 0.3 * f.y * (1.0 - far));
        base.rgb = mix(base.rgb, glass, mix(pane, kPaneShare, far));
#if NIGHT
        // Which windows are lit matters only after dark (by day uNight is 0 and this is left out).
        vec2 id = floor(cell);
        float lit = step(1.0 - vFacade.z, fract(sin(dot(id, vec2(12.9898, 78.233))) * 43758.5453));
        glow = mix(pane * lit, kPaneShare * vFacade.z, far) * uNight * vec3(1.0, 0.8, 0.45);
#endif
    }
#endif
    float fog = clamp((dist - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    fog = fog * fog * (3.0 - 2.0 * fog);
#if LAMP
    vec3 d = uLampPos.xyz - vWorld;
    float range = uLampPos.w;
    float fall = max(1.0 - dot(d, d) / (range * range), 0.0);
    vec3 l = normalize(d);
    float cone = uLampDir.w > -1.5 ? smoothstep(uLampDir.w, uLampColor.w, dot(-l, uLampDir.xyz)) : 1.0;
    vec3 light = uLampColor.rgb * (max(dot(normalize(vNormal), l), 0.0) * fall * fall * cone);
    fragColor = vec4(base.rgb * light * (1.0 - fog), 0.0); // added to what the first pass drew
#else
    float sun = vSun;
#if SHADOWS
    vec3 p = vShadow.xyz / vShadow.w;
    p.z = min(p.z, 1.0);
#if SHADOWS == 1
    sun *= texture(uShadowMap, p); // one look-up, filtered over the four nearest texels
#else
    float t = uShadowTexel * 0.75;
    sun *= 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) + texture(uShadowMap, p + vec3(t, -t, 0.0)) +
                   texture(uShadowMap, p + vec3(-t, t, 0.0)) + texture(uShadowMap, p + vec3(t, t, 0.0)));
#endif
#endif
    vec3 c = base.rgb * (vAmbient + uSunColor * sun) + vEmission.rgb + glow;
    fragColor = vec4(mix(c, uFogColor, fog), base.a);
#endif
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (iModel * vec4(aPos, 1.0)); }
)";

const char* const kDepthFragment = R"(
void main() {}
)";

// One triangle over the whole view at the far plane; drawn after the opaque shapes, so only the
// uncovered pixels are shaded. Its corners go clockwise on screen, as every face the view keeps.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 2 ? 3.0 : -1.0, gl_VertexID == 1 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uTime;
out vec4 fragColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
    vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, smoothstep(0.0, 0.6, dir.y)) : uHorizon * 0.85;
    // The sun: a bright disc in a soft glow, in the sun's own colour (warm in the evening).
    float toSun = max(dot(dir, uToSun), 0.0);
    vec3 sun = uSunColor / max(max(uSunColor.r, uSunColor.g), max(uSunColor.b, 0.2));
    c += sun * (0.25 * pow(toSun, 24.0) + smoothstep(0.9994, 0.9997, toSun));
    if (dir.y > 0.0) {
        // Clouds on a layer high above, thinning out towards the horizon, drifting slowly.
        vec2 p = dir.xz / (dir.y + 0.15) * 2.5 + vec2(uTime * 0.01, 0.0);
        float n = 0.65 * noise(p) + 0.35 * noise(p * 2.7 + 3.1);
        float cover = smoothstep(0.45, 0.72, n) * smoothstep(0.0, 0.08, dir.y);
        vec3 cloud = mix(uHorizon, vec3(1.0), 0.55) * (0.75 + 0.25 * sun);
        c = mix(c, cloud, cover * 0.85);
    }
    fragColor = vec4(c, 1.0);
}
)";

// Edge smoothing after the view is drawn (the cheaper form of FXAA): where the luma of a pixel's four
// diagonal neighbours shows an edge, the pixel is the mean of two filtered look-ups along the edge,
// a third and two thirds of the way to either side. Five plain fetches and two filtered ones a pixel,
// one pass over the screen: a software rasteriser pays far less for it than for multisampling, which
// tests and stores every drawn pixel four times and then resolves them. Drawn with the sky's
// triangle over the whole view (with culling and the depth test off).

const char* const kSmoothFragment = R"(
uniform sampler2D uView;
uniform vec2 uTexel; // one pixel in texture coordinates
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uView, 0) - 1;
    float nw = luma(texelFetch(uView, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float ne = luma(texelFetch(uView, min(p + ivec2(1, 1), last), 0).rgb);
    float sw = luma(texelFetch(uView, max(p - ivec2(1, 1), ivec2(0)), 0).rgb);
    float se = luma(texelFetch(uView, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
    // Across the edge the luma changes; the blend goes along it, up to 8 pixels, and where nothing
    // changes the direction is nil and both look-ups land on the pixel itself.
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * uTexel;
    vec2 uv = (vec2(p) + 0.5) * uTexel;
    vec3 c = 0.5 * (texture(uView, uv - dir / 6.0).rgb + texture(uView, uv + dir / 6.0).rgb);
    fragColor = vec4(c, 1.0);
}
)";

GLuint compile(GLenum type, const std::string& source) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader does not compile: ") + info);
    }
    return s;
}

GLuint link(const char* vertex, const char* fragment, const std::string& defines = "") {
    const std::string head = "#version 330 core\n" + defines;
    const GLuint vs = compile(GL_VERTEX_SHADER, head + vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, head + fragment);
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(p, sizeof info, nullptr, info);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("shaders do not link: ") + info);
    }
    return p;
}

GLint at(GLuint program, const char* name) { return glGetUniformLocation(program, name); }
void set(GLuint p, const char* name, const Mat4& m) { glUniformMatrix4fv(at(p, name), 1, GL_FALSE, &m[0][0]); }
void set(GLuint p, const char* name, const Vec4& v) { glUniform4fv(at(p, name), 1, &v[0]); }
void set(GLuint p, const char* name, const Vec3& v) { glUniform3fv(at(p, name), 1, &v[0]); }
void set(GLuint p, const char* name, const Vec2& v) { glUniform2fv(at(p, name), 1, &v[0]); }
void set(GLuint p, const char* name, float v) { glUniform1f(at(p, name), v); }
void set(GLuint p, const char* name, int v) { glUniform1i(at(p, name), v); }

const void* offsetOf(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The instance attributes are twelve vec4s in a row (the model matrix counts four).
static_assert(sizeof(DrawInstance) == 12 * sizeof(Vec4));

/// Points the per-instance attributes of the bound vertex array at `first` in the instance buffer.
void pointInstances(int first) {
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(DrawInstance);
    const auto stride = static_cast<GLsizei>(sizeof(DrawInstance));
    for (GLuint i = 0; i < 12; ++i) {
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride, offsetOf(base + i * sizeof(Vec4)));
    }
}

/// The detail textures, one a kind, a byte a texel, mipmapped: 87 KB each. (Separate textures, not
/// layers of one array: a software rasteriser reads a plain texture in half the time.)
std::array<GLuint, kDetailTextureKinds> makeDetailTextures() {
    std::array<GLuint, kDetailTextureKinds> out{};
    glGenTextures(kDetailTextureKinds, out.data());
    glActiveTexture(GL_TEXTURE0 + kDetailTextureUnit);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int k = 0; k < kDetailTextureKinds; ++k) {
        glBindTexture(GL_TEXTURE_2D, out[static_cast<std::size_t>(k)]);
        // The mipmaps made here too: the driver's own way may compile shaders for it, which a software
        // rasteriser keeps in memory.
        DetailImage image = makeDetailTexture(static_cast<DetailTexture>(k + 1));
        for (int level = 0;; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_R8, image.size, image.size, 0, GL_RED, GL_UNSIGNED_BYTE, image.texels.data());
            if (image.size == 1) break;
            image = halved(image);
        }
        // The nearest texel of the nearest mipmap: one texel read, about half what a filtered read
        // costs a software rasteriser (the grain is noise and the joints a texel or two wide, so
        // nothing shows the steps).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return out;
}

GlRenderer::SkyColors skyFor(const Camera& c) {
    return {glm::mix(c.backgroundColor, Vec3(1.0f), 0.35f), c.backgroundColor * 0.8f};
}

} // namespace

GlRenderer::GlRenderer(Log& log) : m_log(log), m_shadowCache(log) {
    if (epoxy_gl_version() < 33) throw std::runtime_error("OpenGL 3.3 is needed");
    litProgram(0, false, kStripedSurface | kFacadeSurface | kDetailSurface); // compiles now, so that a broken driver shows at start
    m_detailTextures = makeDetailTextures();
    m_depthProgram = link(kDepthVertex, kDepthFragment);
    m_skyProgram = link(kSkyVertex, kSkyFragment);
    m_smoothProgram = link(kSkyVertex, kSmoothFragment);

    glGenBuffers(1, &m_instanceBuffer);
    glGenVertexArrays(kMeshes, m_vaos.data());
    glGenBuffers(kMeshes, m_vertexBuffers.data());
    glGenBuffers(kMeshes, m_indexBuffers.data());
    for (int m = 0; m < kMeshes; ++m) {
        const MeshData mesh = buildShapeMesh(static_cast<MeshShape>(m / kDetailLevels), m % kDetailLevels);
        const auto i = static_cast<std::size_t>(m);
        glBindVertexArray(m_vaos[i]);
        glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffers[i]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetOf(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetOf(offsetof(MeshVertex, normal)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffers[i]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        m_indexCounts[i] = static_cast<int>(mesh.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
        for (GLuint a = 2; a < 14; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        pointInstances(0);
    }
    glGenVertexArrays(1, &m_skyVao);
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    for (const auto& [key, program] : m_litPrograms) glDeleteProgram(program);
    glDeleteProgram(m_depthProgram);
    glDeleteProgram(m_skyProgram);
    glDeleteProgram(m_smoothProgram);
    if (m_smoothFbo) glDeleteFramebuffers(1, &m_smoothFbo);
    if (m_smoothColor) glDeleteTextures(1, &m_smoothColor);
    if (m_smoothDepth) glDeleteRenderbuffers(1, &m_smoothDepth);
    glDeleteTextures(kDetailTextureKinds, m_detailTextures.data());
    glDeleteVertexArrays(kMeshes, m_vaos.data());
    glDeleteVertexArrays(1, &m_skyVao);
    glDeleteBuffers(kMeshes, m_vertexBuffers.data());
    glDeleteBuffers(kMeshes, m_indexBuffers.data());
    glDeleteBuffers(1, &m_instanceBuffer);
    if (m_msaaFbo) glDeleteFramebuffers(1, &m_msaaFbo);
    if (m_msaaColor) glDeleteRenderbuffers(1, &m_msaaColor);
    if (m_msaaDepth) glDeleteRenderbuffers(1, &m_msaaDepth);
    if (m_frameFence) glDeleteSync(static_cast<GLsync>(m_frameFence));
}

std::uint32_t GlRenderer::litProgram(int shadowMode, bool lampPass, int features) {
    features &= kSurfaceFeatureSets - 1; // less the detail texture's kind: one program for every kind
    if (!m_detail) features &= ~kDetailSurface;
    const bool night = m_night && (features & kFacadeSurface) && !lampPass;
    const int key = ((shadowMode * 2 + (lampPass ? 1 : 0)) * kSurfaceFeatureSets + features) * 2 + (night ? 1 : 0);
    if (auto it = m_litPrograms.find(key); it != m_litPrograms.end()) return it->second;
    const std::string defines = "#define SHADOWS " + std::to_string(shadowMode) + "\n#define LAMP " +
                                (lampPass ? "1" : "0") + "\n#define STRIPES " +
                                ((features & kStripedSurface) ? "1" : "0") + "\n#define FACADE " +
                                ((features & kFacadeSurface) ? "1" : "0") + "\n#define NIGHT " + (night ? "1" : "0") +
                                "\n#define DETAIL " + ((features & kDetailSurface) ? "1" : "0") + "\n";
    const GLuint p = link(kLitVertex, kLitFragment, defines);
    if (features & kDetailSurface) {
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uDetail"), kDetailTextureUnit);
    }
    m_litPrograms[key] = p;
    return p;
}

GlRenderer::Settings GlRenderer::settingsFor(const Engine& engine) const {
    // Level 0 is for weak phones: no shadows and no lamp light (lamps still glow). Level 2 has
    // sharper, longer shadows and more lamps.
    Settings s;
    int level = 1;
    ShadowQuality shadows = ShadowQuality::HardOnly;
    if (const Device* d = engine.findSystem<Device>()) {
        level = d->qualityLevel();
        shadows = d->shadows();
    }
    s.maxLamps = level == 0 ? 0 : (level == 1 ? 4 : kMaxLamps);
    s.shadowMode = level == 0 || shadows == ShadowQuality::Disable ? 0 : (shadows == ShadowQuality::HardOnly ? 1 : 2);
    // The cached map reaches half as far again as the view's shadowed part: 1536 texels keep the
    // 15 cm texels that 1024 over the view alone gave (about 11 cm at level 2).
    s.shadowMapSize = level >= 2 ? 3072 : 1536;
    s.shadowMargin = 0.5f;
    s.shadowDistance = level >= 2 ? 90.0f : 60.0f;
    s.samples = level >= 2 ? 4 : 0;
    // Level 1 smooths its edges after drawing: a software rasteriser pays for 4x multisampling on
    // every pixel it draws, and for the smoothing pass once per pixel of the screen.
    s.smoothEdges = level == 1 && m_smoothingAllowed;
    s.detail = level >= 1;
    return s;
}

void GlRenderer::frameWorked(float seconds) {
    const bool before = m_smoothingBudget.allows();
    m_smoothingBudget.record(seconds, m_stats.smoothedEdges);
    const float ms = m_smoothingBudget.budget() * 1000.0f;
    if (before && !m_smoothingBudget.allows()) m_log.infof("Edge smoothing held back: frames take longer than {:.1f} ms with it", ms);
    if (!before && m_smoothingBudget.allows()) m_log.infof("Edge smoothing back on: frames have room for it within {:.1f} ms", ms);
}

void GlRenderer::frameShown() {
    if (m_frameFence) glDeleteSync(static_cast<GLsync>(m_frameFence));
    m_frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GlRenderer::frameDrawn() {
    if (!m_frameFence) return;
    // The previous frame must be finished before this one is queued behind it.
    const auto fence = static_cast<GLsync>(m_frameFence);
    GLenum r = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
    while (r == GL_TIMEOUT_EXPIRED) r = glClientWaitSync(fence, 0, 1000000000ull);
    glDeleteSync(fence);
    m_frameFence = nullptr;
}

void GlRenderer::render(const Engine& engine, int width, int height) {
    m_stats = {};
    m_skyTime = engine.time().time();
    m_frame = engine.time().frameCount();
    m_scene.gather(engine);
    m_night = nightShare() > 0.0f;
    const Settings settings = settingsFor(engine);
    m_detail = settings.detail;
    m_target = ensureTarget(settings.samples, width, height);
    m_stats.samples = m_target ? m_msaaSamples : 0;
    m_stats.smoothingHeldBack = settings.smoothEdges && !m_smoothingBudget.allows();
    if (!m_target && settings.smoothEdges && !m_stats.smoothingHeldBack) m_target = ensureSmoothTarget(width, height);
    m_stats.smoothedEdges = m_target && m_target == m_smoothFbo;

    glBindFramebuffer(GL_FRAMEBUFFER, m_target);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    std::vector<CameraPass> passes = cameraPasses(m_scene.cameras, width, height);
    holdFullView(passes, m_heldCamera, m_heldPass, width, height);
    // A strip the main view leaves (a banner's) shows its sky, not black.
    const Vec3 around = !passes.empty() && passes[0].main ? skyFor(*passes[0].camera).horizon : Vec3(0.0f);
    glClearColor(around.x, around.y, around.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (std::size_t i = 0; i < passes.size(); ++i) {
        // Only the main view gets shadows; the small views over it are too small to show them.
        const bool fullView = i == 0 && passes[i].main;
        drawPass(passes[i], settings, fullView && settings.shadowMode > 0 && m_scene.sun.castShadows);
        ++m_stats.cameras;
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
    if (m_stats.smoothedEdges) {
        // The view onto the window, its edges smoothed; the interface is drawn over it afterwards.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(m_smoothProgram);
        set(m_smoothProgram, "uView", 0);
        set(m_smoothProgram, "uTexel", Vec2(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height)));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_smoothColor);
        glBindVertexArray(m_skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        ++m_stats.drawCalls;
    } else if (m_target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

std::uint32_t GlRenderer::ensureTarget(int samples, int width, int height) {
    if (m_maxSamples < 0) glGetIntegerv(GL_MAX_SAMPLES, &m_maxSamples);
    samples = std::min(samples, m_maxSamples);
    if (samples < 2 || width <= 0 || height <= 0) return 0;
    if (m_msaaFbo && samples == m_msaaSamples && width == m_msaaWidth && height == m_msaaHeight) return m_msaaFbo;
    if (!m_msaaFbo) {
        glGenFramebuffers(1, &m_msaaFbo);
        glGenRenderbuffers(1, &m_msaaColor);
        glGenRenderbuffers(1, &m_msaaDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, m_msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_msaaDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // A driver without multisampled buffers of this kind draws straight to the window.
        m_log.warnf("No {}x anti-aliasing: the multisampled framebuffer is incomplete", samples);
        m_maxSamples = 0;
        return 0;
    }
    m_msaaSamples = samples;
    m_msaaWidth = width;
    m_msaaHeight = height;
    return m_msaaFbo;
}

std::uint32_t GlRenderer::ensureSmoothTarget(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    if (m_smoothFbo && width == m_smoothWidth && height == m_smoothHeight) return m_smoothFbo;
    if (!m_smoothFbo) {
        glGenFramebuffers(1, &m_smoothFbo);
        glGenTextures(1, &m_smoothColor);
        glGenRenderbuffers(1, &m_smoothDepth);
    }
    glBindTexture(GL_TEXTURE_2D, m_smoothColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, m_smoothDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_smoothFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_smoothColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_smoothDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        m_log.warn("No edge smoothing: its framebuffer is incomplete");
        return 0;
    }
    m_smoothWidth = width;
    m_smoothHeight = height;
    return m_smoothFbo;
}

Mat4 GlRenderer::renderShadowMap(const CameraPass& pass, const Settings& settings) {
    const Camera& cam = *pass.camera;
    const Transform& t = cam.transform();
    const Vec3 forward = t.forward(), right = t.right(), up = t.up();
    const float reach = std::min(settings.shadowDistance, cam.farClip);
    const float tanY = std::tan(radians(cam.fieldOfView) * 0.5f);
    const float tanX = tanY * static_cast<float>(pass.pixels.z) / static_cast<float>(pass.pixels.w);

    // A sphere around the part of the view that gets shadows keeps the map the same size as the
    // camera turns.
    Vec3 corners[8];
    Vec3 centre(0.0f);
    for (int k = 0; k < 8; ++k) {
        const float z = (k & 4) ? reach : cam.nearClip;
        corners[k] = pass.eye + forward * z + right * (z * tanX * ((k & 1) ? 1.0f : -1.0f)) +
                     up * (z * tanY * ((k & 2) ? 1.0f : -1.0f));
        centre += corners[k] / 8.0f;
    }
    float radius = 0.0f;
    for (const Vec3& c : corners) radius = std::max(radius, glm::distance(c, centre));

    ShadowCache::Request request;
    request.centre = centre;
    request.radius = std::ceil(radius);
    request.sunDirection = m_scene.sun.direction;
    request.mapSize = settings.shadowMapSize;
    request.margin = settings.shadowMargin;
    request.frame = m_frame;
    request.cached = m_cacheShadows;
    m_shadowCache.update(m_scene.items, request, [this](const Mat4& lightViewProj, const DrawBatches& batches) {
        glUseProgram(m_depthProgram);
        set(m_depthProgram, "uViewProj", lightViewProj);
        drawBatches(batches);
    });
    glBindFramebuffer(GL_FRAMEBUFFER, m_target);
    const ShadowCache::Stats& cached = m_shadowCache.stats();
    m_stats.shadowMapSize = m_shadowCache.size();
    m_stats.shadowCasters = cached.stillCasters + cached.movingCasters;
    m_stats.movingShadowCasters = cached.movingCasters;
    m_stats.shadowMapRedrawn = cached.redrawn;
    m_stats.shadowTexelsCopied = cached.copiedTexels;
    m_shadowTexelWorld = m_shadowCache.texelMetres();
    m_shadowVolume = m_shadowCache.shadedVolume();

    const Mat4 toTexture = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    return toTexture * m_shadowCache.lightViewProj();
}

void GlRenderer::drawPass(const CameraPass& pass, const Settings& settings, bool withShadows) {
    const Camera& cam = *pass.camera;
    const bool vertexLit = cam.renderingPath == RenderingPath::VertexLit;
    withShadows = withShadows && !vertexLit;
    // Before the shadow map, which leaves out what the view does not draw.
    if (m_plain) drawEverything(m_scene.items);
    else chooseDetail(m_scene.items, pass);
    Mat4 shadowMatrix(0.0f);
    if (withShadows) shadowMatrix = renderShadowMap(pass, settings);

    const glm::ivec4 r = pass.pixels;
    glViewport(r.x, r.y, r.z, r.w);
    glScissor(r.x, r.y, r.z, r.w);
    glEnable(GL_SCISSOR_TEST);
    const SkyColors sky = skyFor(cam);
    glClearColor(sky.horizon.x, sky.horizon.y, sky.horizon.z, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed and the view keeps it so: outward faces come out clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    const Mat4 viewProj = pass.projection * pass.view;
    const Frustum frustum = Frustum::fromMatrix(viewProj);
    collectOpaque(m_scene.items, frustum, pass.eye, m_batches);
    m_occlusion.begin(pass.view, pass.projection, r.z, r.w);
    if (!m_plain) m_stats.occluded += dropOccluded(m_batches, m_occlusion, kMaxOccluders);
    if (withShadows) {
        // Only what the shadow map covers pays for looking it up; it is also the nearer part.
        splitByVolume(m_batches, m_shadowVolume, m_nearBatches);
        drawLit(settings.shadowMode, pass, cam, sky, &shadowMatrix, m_nearBatches);
    }
    drawLit(0, pass, cam, sky, nullptr, m_batches);

    // In full daylight a lamp's light is lost in the sun's: it still glows, but lights nothing around it
    // (a pass per lamp over its part of the screen is a large share of a software-rendered frame).
    if (!vertexLit && settings.maxLamps > 0 && m_night) {
        const std::vector<Lamp> lamps = nearestLamps(m_scene.lamps, pass.eye, settings.maxLamps);
        if (!lamps.empty()) drawLamps(lamps, pass, cam, sky, withShadows);
    }

    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(m_skyProgram);
    set(m_skyProgram, "uInverseViewProj", glm::inverse(viewProj));
    set(m_skyProgram, "uEye", pass.eye);
    set(m_skyProgram, "uHorizon", sky.horizon);
    set(m_skyProgram, "uZenith", sky.zenith);
    set(m_skyProgram, "uToSun", -m_scene.sun.direction);
    set(m_skyProgram, "uSunColor", m_scene.sun.color);
    set(m_skyProgram, "uTime", static_cast<float>(std::fmod(m_skyTime, 10000.0)));
    glBindVertexArray(m_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_stats.drawCalls;

    collectTransparent(m_scene.items, frustum, pass.eye, m_batches);
    if (!m_batches.instances.empty()) {
        // Seen through, not lit by lamps: glass and see-through scenery are rarely near one.
        glDepthFunc(GL_LESS);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawLit(0, pass, cam, sky, nullptr, m_batches);
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
}

float GlRenderer::nightShare() const {
    const float sunLight = glm::dot(m_scene.sun.color, Vec3(0.3f, 0.59f, 0.11f));
    return std::clamp(1.0f - sunLight / 0.7f, 0.0f, 1.0f);
}

void GlRenderer::setCommon(std::uint32_t p, const CameraPass& pass, const Camera& cam, const SkyColors& sky) {
    glUseProgram(p);
    set(p, "uViewProj", pass.projection * pass.view);
    set(p, "uEye", pass.eye);
    set(p, "uFogColor", sky.horizon);
    set(p, "uFogRange", fogRange(cam));
    set(p, "uNight", nightShare());
}

void GlRenderer::drawLit(int shadowMode, const CameraPass& pass, const Camera& cam, const SkyColors& sky,
                         const Mat4* shadowMatrix, const DrawBatches& batches) {
    if (batches.instances.empty()) return;
    if (shadowMatrix) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_shadowCache.texture());
    }
    drawBatches(batches, [&](int features) {
        const GLuint p = litProgram(shadowMode, false, features);
        setCommon(p, pass, cam, sky);
        if (m_detail && (features & kDetailSurface)) {
            glActiveTexture(GL_TEXTURE0 + kDetailTextureUnit);
            glBindTexture(GL_TEXTURE_2D, m_detailTextures[static_cast<std::size_t>(detailKindOf(features))]);
            glActiveTexture(GL_TEXTURE0);
        }
        set(p, "uToSun", -m_scene.sun.direction);
        set(p, "uSunColor", m_scene.sun.color);
        set(p, "uSkyAmbient", sky.zenith * 0.6f);
        set(p, "uGroundAmbient", Vec3(0.24f, 0.22f, 0.2f));
        if (shadowMatrix) {
            set(p, "uShadowMatrix", *shadowMatrix);
            set(p, "uShadowTexel", 1.0f / static_cast<float>(m_shadowCache.size()));
            set(p, "uNormalOffset", 0.75f * m_shadowTexelWorld);
            set(p, "uShadowMap", 0);
        }
    });
}

void GlRenderer::drawLamps(const std::vector<Lamp>& lamps, const CameraPass& pass, const Camera& cam, const SkyColors& sky,
                           bool haveNearBatches) {
    glDepthFunc(GL_EQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const Mat4 viewProj = pass.projection * pass.view;
    for (const Lamp& lamp : lamps) {
        const glm::ivec4 rect = lampScreenRect(lamp, viewProj, pass.pixels);
        if (rect.z <= 0 || rect.w <= 0) continue;
        glScissor(rect.x, rect.y, rect.z, rect.w);
        const auto useLamp = [&](int features) {
            const GLuint p = litProgram(0, true, features & ~kDetailSurface); // lamplight on the mean colour
            setCommon(p, pass, cam, sky);
            set(p, "uLampPos", Vec4(lamp.position, lamp.range));
            set(p, "uLampColor", Vec4(lamp.color, lamp.cosInner));
            set(p, "uLampDir", Vec4(lamp.direction, lamp.cosOuter));
        };
        if (haveNearBatches) {
            reachedBy(m_nearBatches, lamp, m_lampBatches);
            drawBatches(m_lampBatches, useLamp);
        }
        reachedBy(m_batches, lamp, m_lampBatches);
        drawBatches(m_lampBatches, useLamp);
        ++m_stats.lampPasses;
    }
    const glm::ivec4 r = pass.pixels;
    glScissor(r.x, r.y, r.z, r.w);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);
}

void GlRenderer::drawBatches(const DrawBatches& batches, const std::function<void(int features)>& use) {
    if (batches.instances.empty()) return;
    int using_ = -1;
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(batches.instances.size() * sizeof(DrawInstance));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW); // a fresh buffer, no wait on the last frame
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batches.instances.data());
    for (const DrawBatch& b : batches.batches) {
        if (use && b.features != using_) {
            use(b.features);
            using_ = b.features;
            // Facades go first (see collectOpaque) and sit a hair behind what is fixed flush to them,
            // a door or a shop window, so that it still shows when drawn after them.
            if (b.features & kFacadeSurface) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(0.0f, 2.0f);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
        }
        const auto s = static_cast<std::size_t>(static_cast<int>(b.shape) * kDetailLevels + std::clamp(b.detail, 0, kDetailLevels - 1));
        glBindVertexArray(m_vaos[s]);
        pointInstances(b.first);
        glDrawElementsInstanced(GL_TRIANGLES, m_indexCounts[s], GL_UNSIGNED_SHORT, nullptr, b.count);
        ++m_stats.drawCalls;
        m_stats.instances += b.count;
    }
    if (use) glDisable(GL_POLYGON_OFFSET_FILL);
}

bool GlRenderer::writeScreenshot(const std::filesystem::path& file, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL reads rows bottom up; PNG rows go top down.
    stbi_flip_vertically_on_write(1);
    const bool ok = stbi_write_png(file.c_str(), width, height, 3, pixels.data(), width * 3) != 0;
    if (ok) m_log.infof("Screenshot written to {}", file.string());
    else m_log.errorf("Could not write the screenshot {}", file.string());
    return ok;
}

} // namespace hh
