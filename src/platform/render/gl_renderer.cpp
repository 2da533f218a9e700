#include "platform/render/gl_renderer.h"

#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/render/shape_meshes.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace hh {

namespace {

constexpr int kMaxLamps = 8;

const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iN0;
layout(location = 7) in vec4 iN1;
layout(location = 8) in vec4 iN2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmission;
layout(location = 11) in vec4 iStripeColor;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec2 vStripe;
out vec4 vShadow;
flat out vec4 vStripeColor;
flat out float vStripeSpacing;
flat out float vTop;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iN0.xyz, iN1.xyz, iN2.xyz) * aNormal;
    vColor = iColor;
    vEmission = iEmission.xyz;
    vStripeSpacing = iEmission.w;
    vStripeColor = iStripeColor;
    vStripe = vec2(aPos.x * iN0.w, aPos.z * iN1.w);
    vTop = aNormal.y > 0.5 ? 1.0 : 0.0;
    vShadow = uShadowMatrix * vec4(world.xyz + normalize(vNormal) * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
in vec2 vStripe;
in vec4 vShadow;
flat in vec4 vStripeColor;
flat in float vStripeSpacing;
flat in float vTop;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uLampCount;
uniform vec4 uLampPos[8];   // position, range
uniform vec4 uLampColor[8]; // colour, cos of the inner cone
uniform vec4 uLampDir[8];   // direction, cos of the outer cone (below -1 for a point lamp)
uniform int uShadowMode;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float sunShadow() {
    if (uShadowMode == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    if (uShadowMode == 1) return texture(uShadowMap, p);
    float d = uShadowTexel * 0.75;
    return 0.25 * (texture(uShadowMap, p + vec3(-d, -d, 0.0)) + texture(uShadowMap, p + vec3(d, -d, 0.0)) +
                   texture(uShadowMap, p + vec3(-d, d, 0.0)) + texture(uShadowMap, p + vec3(d, d, 0.0)));
}

// 1 inside a painted band of this half width, softened over `aa` (the screen-space rate of the
// continuous coordinate: the wrapped one jumps where it wraps).
float band(float v, float halfWidth, float aa) {
    aa = max(aa, 1e-4);
    return 1.0 - smoothstep(halfWidth - aa, halfWidth + aa, abs(v));
}

void main() {
    vec3 n = normalize(vNormal);
    vec4 base = vColor;
    if (vStripeSpacing > 0.0 && vTop > 0.5) {
        // Lines along the surface every spacing metres across it, dashed 3 m on, 3 m off.
        float across = vStripe.x - vStripeSpacing * floor(vStripe.x / vStripeSpacing + 0.5);
        float along = fract(vStripe.y / 6.0) - 0.25;
        vec2 aa = fwidth(vStripe);
        float paint = band(across, 0.08, aa.x) * band(along, 0.25, aa.y / 6.0);
        base = mix(base, vStripeColor, paint * vStripeColor.a);
    }
    vec3 toSun = -uSunDir;
    float sunDot = max(dot(n, toSun), 0.0);
    float lit = sunDot > 0.0 ? sunShadow() : 0.0;
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * sunDot * lit;
    for (int i = 0; i < uLampCount; ++i) {
        vec3 d = uLampPos[i].xyz - vWorld;
        float dist = length(d);
        float range = uLampPos[i].w;
        if (dist >= range) continue;
        vec3 l = d / max(dist, 1e-4);
        float fall = 1.0 - (dist * dist) / (range * range);
        float cone = 1.0;
        if (uLampDir[i].w > -1.5) cone = smoothstep(uLampDir[i].w, uLampColor[i].w, dot(-l, uLampDir[i].xyz));
        light += uLampColor[i].rgb * max(dot(n, l), 0.0) * fall * fall * cone;
    }
    vec3 toEye = uEye - vWorld;
    float eyeDist = length(toEye);
    vec3 h = normalize(toSun + toEye / max(eyeDist, 1e-4));
    vec3 shine = uSunColor * (0.15 * pow(max(dot(n, h), 0.0), 32.0) * lit);
    vec3 c = base.rgb * light + shine + vEmission;
    float fog = clamp((eyeDist - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog * fog * (3.0 - 2.0 * fog)), base.a);
}
)";

const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (iModel * vec4(aPos, 1.0)); }
)";

const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// One triangle over the whole view at the far plane; drawn after the opaque shapes, so only the
// uncovered pixels are shaded.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, smoothstep(0.0, 0.6, dir.y)) : uHorizon * 0.85;
    fragColor = vec4(c, 1.0);
}
)";

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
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

GLuint link(const char* vertex, const char* fragment) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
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
void set(GLuint p, const char* name, const Vec3& v) { glUniform3fv(at(p, name), 1, &v[0]); }
void set(GLuint p, const char* name, const Vec2& v) { glUniform2fv(at(p, name), 1, &v[0]); }
void set(GLuint p, const char* name, float v) { glUniform1f(at(p, name), v); }
void set(GLuint p, const char* name, int v) { glUniform1i(at(p, name), v); }

const void* offsetOf(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

/// Points the per-instance attributes of the bound vertex array at `first` in the instance buffer.
void pointInstances(int first) {
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(DrawInstance);
    const auto stride = static_cast<GLsizei>(sizeof(DrawInstance));
    for (GLuint i = 0; i < 10; ++i) {
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride, offsetOf(base + i * sizeof(Vec4)));
    }
}

struct SkyColors {
    Vec3 horizon, zenith;
};
SkyColors skyFor(const Camera& c) {
    return {glm::mix(c.backgroundColor, Vec3(1.0f), 0.35f), c.backgroundColor * 0.8f};
}

} // namespace

GlRenderer::GlRenderer(Log& log) : m_log(log) {
    if (epoxy_gl_version() < 33) throw std::runtime_error("OpenGL 3.3 is needed");
    m_litProgram = link(kLitVertex, kLitFragment);
    m_depthProgram = link(kDepthVertex, kDepthFragment);
    m_skyProgram = link(kSkyVertex, kSkyFragment);

    glGenBuffers(1, &m_instanceBuffer);
    glGenVertexArrays(8, m_vaos.data());
    glGenBuffers(8, m_vertexBuffers.data());
    glGenBuffers(8, m_indexBuffers.data());
    for (int s = 0; s < kMeshShapeCount; ++s) {
        const MeshData mesh = buildShapeMesh(static_cast<MeshShape>(s));
        const auto i = static_cast<std::size_t>(s);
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
        for (GLuint a = 2; a < 12; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        pointInstances(0);
    }
    glGenVertexArrays(1, &m_skyVao);
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    glDeleteProgram(m_litProgram);
    glDeleteProgram(m_depthProgram);
    glDeleteProgram(m_skyProgram);
    glDeleteVertexArrays(8, m_vaos.data());
    glDeleteVertexArrays(1, &m_skyVao);
    glDeleteBuffers(8, m_vertexBuffers.data());
    glDeleteBuffers(8, m_indexBuffers.data());
    glDeleteBuffers(1, &m_instanceBuffer);
    if (m_shadowFbo) glDeleteFramebuffers(1, &m_shadowFbo);
    if (m_shadowTexture) glDeleteTextures(1, &m_shadowTexture);
}

GlRenderer::Settings GlRenderer::settingsFor(const Engine& engine) const {
    // Level 0 is for weak phones: no shadows and two lamps. Level 2 has sharper, longer shadows.
    Settings s;
    int level = 1;
    ShadowQuality shadows = ShadowQuality::HardOnly;
    if (const Device* d = engine.findSystem<Device>()) {
        level = d->qualityLevel();
        shadows = d->shadows();
    }
    s.maxLamps = level == 0 ? 2 : (level == 1 ? 4 : kMaxLamps);
    s.shadowMode = level == 0 || shadows == ShadowQuality::Disable ? 0 : (shadows == ShadowQuality::HardOnly ? 1 : 2);
    s.shadowMapSize = level >= 2 ? 2048 : 1024;
    s.shadowDistance = level >= 2 ? 90.0f : 60.0f;
    return s;
}

void GlRenderer::render(const Engine& engine, int width, int height) {
    m_stats = {};
    m_scene.gather(engine);
    const Settings settings = settingsFor(engine);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const std::vector<CameraPass> passes = cameraPasses(m_scene.cameras, width, height);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        // Only the full-screen view gets shadows; the small views over it are too small to show them.
        const bool fullView = i == 0 && passes[i].pixels == glm::ivec4(0, 0, width, height);
        drawPass(passes[i], settings, fullView && settings.shadowMode > 0 && m_scene.sun.castShadows);
        ++m_stats.cameras;
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
}

Mat4 GlRenderer::renderShadowMap(const CameraPass& pass, const Settings& settings) {
    ensureShadowMap(settings.shadowMapSize);
    if (m_shadowFilter != settings.shadowMode) {
        const GLint filter = settings.shadowMode == 2 ? GL_LINEAR : GL_NEAREST;
        glBindTexture(GL_TEXTURE_2D, m_shadowTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        m_shadowFilter = settings.shadowMode;
    }
    const Camera& cam = *pass.camera;
    const Transform& t = cam.transform();
    const Vec3 forward = t.forward(), right = t.right(), up = t.up();
    const float reach = std::min(settings.shadowDistance, cam.farClip);
    const float tanY = std::tan(radians(cam.fieldOfView) * 0.5f);
    const float tanX = tanY * static_cast<float>(pass.pixels.z) / static_cast<float>(pass.pixels.w);

    // A sphere around the part of the view that gets shadows keeps the map the same size as the
    // camera turns, and snapping it to whole texels stops the shadow edges from crawling.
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
    radius = std::ceil(radius);

    const Vec3 dir = m_scene.sun.direction;
    const Vec3 lightUp = std::abs(dir.y) > 0.99f ? kForward : kUp;
    const Mat4 rotation = glm::lookAtLH(Vec3(0.0f), dir, lightUp);
    const float texel = 2.0f * radius / static_cast<float>(m_shadowSize);
    m_shadowTexelWorld = texel;
    Vec3 local = Vec3(rotation * Vec4(centre, 1.0f));
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    centre = Vec3(glm::inverse(rotation) * Vec4(local, 1.0f));

    constexpr float kBehind = 200.0f; // tall things far up-sun still throw shadows into view
    const Mat4 view = glm::lookAtLH(centre - dir * (radius + kBehind), centre, lightUp);
    const Mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, 2.0f * radius + kBehind);
    const Mat4 lightViewProj = projection * view;

    collectCasters(m_scene.items, Frustum::fromMatrix(lightViewProj), m_batches);
    m_stats.shadowCasters = static_cast<int>(m_batches.instances.size());

    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glViewport(0, 0, m_shadowSize, m_shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE); // planes and open shapes must cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(m_depthProgram);
    set(m_depthProgram, "uViewProj", lightViewProj);
    drawBatches(m_batches);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const Mat4 toTexture = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    return toTexture * lightViewProj;
}

void GlRenderer::drawPass(const CameraPass& pass, const Settings& settings, bool withShadows) {
    const Camera& cam = *pass.camera;
    const bool vertexLit = cam.renderingPath == RenderingPath::VertexLit;
    withShadows = withShadows && !vertexLit;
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
    const GLuint p = m_litProgram;
    glUseProgram(p);
    set(p, "uViewProj", viewProj);
    set(p, "uShadowMatrix", shadowMatrix);
    set(p, "uEye", pass.eye);
    set(p, "uSunDir", m_scene.sun.direction);
    set(p, "uSunColor", m_scene.sun.color);
    set(p, "uSkyAmbient", sky.zenith * 0.6f);
    set(p, "uGroundAmbient", Vec3(0.24f, 0.22f, 0.2f));
    set(p, "uFogColor", sky.horizon);
    set(p, "uFogRange", Vec2(cam.farClip * 0.35f, cam.farClip));
    set(p, "uShadowMode", withShadows ? settings.shadowMode : 0);
    set(p, "uShadowTexel", m_shadowSize > 0 ? 1.0f / static_cast<float>(m_shadowSize) : 0.0f);
    set(p, "uNormalOffset", withShadows ? 1.5f * m_shadowTexelWorld : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, withShadows ? m_shadowTexture : 0);
    set(p, "uShadowMap", 0);

    const std::vector<Lamp> lamps = vertexLit ? std::vector<Lamp>{} : nearestLamps(m_scene.lamps, pass.eye, settings.maxLamps);
    Vec4 lampPos[kMaxLamps], lampColor[kMaxLamps], lampDir[kMaxLamps];
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        lampPos[i] = Vec4(lamps[i].position, lamps[i].range);
        lampColor[i] = Vec4(lamps[i].color, lamps[i].cosInner);
        lampDir[i] = Vec4(lamps[i].direction, lamps[i].cosOuter);
    }
    const auto lampCount = static_cast<GLsizei>(lamps.size());
    set(p, "uLampCount", static_cast<int>(lampCount));
    if (lampCount > 0) {
        glUniform4fv(at(p, "uLampPos"), lampCount, &lampPos[0][0]);
        glUniform4fv(at(p, "uLampColor"), lampCount, &lampColor[0][0]);
        glUniform4fv(at(p, "uLampDir"), lampCount, &lampDir[0][0]);
    }

    const Frustum frustum = Frustum::fromMatrix(viewProj);
    collectOpaque(m_scene.items, frustum, pass.eye, m_batches);
    drawBatches(m_batches);

    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(m_skyProgram);
    set(m_skyProgram, "uInverseViewProj", glm::inverse(viewProj));
    set(m_skyProgram, "uEye", pass.eye);
    set(m_skyProgram, "uHorizon", sky.horizon);
    set(m_skyProgram, "uZenith", sky.zenith);
    glBindVertexArray(m_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_stats.drawCalls;

    collectTransparent(m_scene.items, frustum, pass.eye, m_batches);
    if (!m_batches.instances.empty()) {
        glDepthFunc(GL_LESS);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(p);
        drawBatches(m_batches);
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
}

void GlRenderer::drawBatches(const DrawBatches& batches) {
    if (batches.instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(batches.instances.size() * sizeof(DrawInstance));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW); // a fresh buffer, no wait on the last frame
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batches.instances.data());
    for (const DrawBatch& b : batches.batches) {
        const auto s = static_cast<std::size_t>(b.shape);
        glBindVertexArray(m_vaos[s]);
        pointInstances(b.first);
        glDrawElementsInstanced(GL_TRIANGLES, m_indexCounts[s], GL_UNSIGNED_SHORT, nullptr, b.count);
        ++m_stats.drawCalls;
        m_stats.instances += b.count;
    }
}

void GlRenderer::ensureShadowMap(int size) {
    if (m_shadowSize == size) return;
    if (!m_shadowFbo) glGenFramebuffers(1, &m_shadowFbo);
    if (!m_shadowTexture) glGenTextures(1, &m_shadowTexture);
    glBindTexture(GL_TEXTURE_2D, m_shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    m_shadowFilter = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTexture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) m_log.error("shadow map framebuffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_shadowSize = size;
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
