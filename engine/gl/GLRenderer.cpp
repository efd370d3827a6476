#include "engine/gl/GLRenderer.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/OcclusionBuffer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/gl/UiDrawing.h"
#include "engine/ui/UiService.h"
#include "engine/gl/AdsDrawing.h"
#include "engine/scene/Assets.h"
#include "engine/services/HouseAds.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

namespace {

// The lights nearest the eye that reach into the view; each draw is lit by
// at most kLightsPerDraw of them, those whose range meets its bounds.
constexpr int kMaxLights = 8;
constexpr int kLightsPerDraw = 4;
// Position, normal, uv, four joints, four weights, tangent.
constexpr int kVertexFloats = 20;
// Per instance: the object matrix (four columns at location 6), the
// normals' matrix (three columns at location 10) and the draw's lights
// (indices into the frame's, -1 for none, at location 13).
constexpr GLuint kInstanceLocation = 6;
constexpr GLuint kInstanceAttributes = 8;
constexpr int kInstanceFloats = 16 + 9 + kLightsPerDraw;
// Instance buffers: the lit pass, each shadow map.
constexpr int kLitPass = 0, kShadowPass = 1;
constexpr int kPasses = 3;
// Occluders: meshes of at most this many triangles (a room's walls, floor
// and ceiling; furniture of many small triangles costs the CPU more than it
// hides), and at most this many triangles in all in one pass.
constexpr size_t kOccluderTriangles = 512;
constexpr size_t kOccluderBudget = 8192;
// A big mesh of few flat faces (a room's walls, floor and ceiling, merged
// into one) is drawn face by face: each flat part gets its own bounds, so
// that the wall behind another is culled and scissored apart from the one
// in view, and only the lights that reach it. Furniture, of many small
// faces, stays whole and keeps its instanced draws.
constexpr size_t kMaxParts = 16;
constexpr float kPartedExtent = 2.5f; // units: smaller meshes stay whole

// Shared by GL 3.3 core and GLES 3.0: only the first line differs (and a
// variant's defines after it). The shadow maps and the lit pass use this
// same vertex shader.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aTangent;
// Per instance: repeated props of one mesh and look go in one draw.
layout(location = 6) in mat4 aModel;
layout(location = 10) in mat3 aNormalMatrix;
layout(location = 13) in vec4 aLights;
uniform mat4 uViewProjection;
uniform int uSkinned;
// Three rows per joint, 64 joints: 192 of the 256 vectors GL 3.3 and GLES 3.0 both promise.
uniform vec4 uJoints[192];
uniform vec3 uCameraPosition;
uniform float uFogDensity;
uniform mat4 uShadowMatrix[2]; // world to each shadow map's [0, 1] cube
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
#ifdef NORMAL_MAP
out vec4 vTangent;
#endif
flat out vec4 vLights;
out float vFog;
// Where the point lies in each shadow map, before the division: linear in
// the position, so worked out per vertex and interpolated.
out vec4 vShadow0;
out vec4 vShadow1;
mat4 Joint(float index) {
    int i = int(index + 0.5) * 3;
    return transpose(mat4(uJoints[i], uJoints[i + 1], uJoints[i + 2], vec4(0.0, 0.0, 0.0, 1.0)));
}
void main() {
    vec4 local = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    vec3 tangent = aTangent.xyz;
    if (uSkinned == 1) {
        mat4 skin = aWeights.x * Joint(aJoints.x) + aWeights.y * Joint(aJoints.y) +
                    aWeights.z * Joint(aJoints.z) + aWeights.w * Joint(aJoints.w);
        local = skin * local;
        normal = mat3(skin) * normal;
        tangent = mat3(skin) * tangent;
    }
    vec4 world = aModel * local;
    vWorldPosition = world.xyz;
    vNormal = aNormalMatrix * normal;
#ifdef NORMAL_MAP
    vTangent = vec4(mat3(aModel) * tangent, aTangent.w);
#endif
    vUv = aUv;
    vLights = aLights;
    float d = length(uCameraPosition - world.xyz) * uFogDensity;
    vFog = clamp(exp(-d * d), 0.0, 1.0);
    // Looked up 2 cm out along the normal on the eye's side (both faces of
    // planes and open meshes), so that a surface does not shadow itself.
    vec3 n = normalize(vNormal);
    if (dot(n, uCameraPosition - world.xyz) < 0.0) n = -n;
    vec4 lifted = vec4(world.xyz + n * 0.02, 1.0);
    vShadow0 = uShadowMatrix[0] * lifted;
    vShadow1 = uShadowMatrix[1] * lifted;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
#ifdef NORMAL_MAP
in vec4 vTangent;
#endif
flat in vec4 vLights;
in float vFog;
in vec4 vShadow0;
in vec4 vShadow1;
uniform vec4 uColor;
uniform sampler2D uTexture;
#ifdef NORMAL_MAP
uniform sampler2D uNormalMap;
#endif
uniform vec3 uEmission;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform int uFog;                     // 0 none, 1 per pixel, 2 per vertex
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec4 uLightPositionReach[8]; // xyz position, w 1 / range²
uniform vec4 uLightColorCone[8];     // rgb colour x intensity, w the cone's offset
uniform vec4 uLightDirectionCone[8]; // xyz spot direction, w the cone's scale
uniform int uShadowLight[2];         // the lights with shadow maps, -1 for none
uniform sampler2DShadow uShadowMap0; // a spot light's
uniform sampler2DShadow uShadowMap1; // a point light's, looking down
uniform vec2 uUvScale;
uniform float uExposure; // the player's brightness, on the final linear colour
out vec4 fragColor;
// `p`: the point in the map before the division; `facing`: n·l, for a bias
// that grows as the light grazes the surface.
float Lit(sampler2DShadow map, vec4 p, float facing) {
    if (p.w <= 0.0) return 1.0;
    vec3 q = p.xyz / p.w;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    float bias = 0.0005 + 0.002 * (1.0 - facing);
    // One tap of the hardware-filtered compare: a texel-wide soft edge. A
    // software rasteriser pays for every tap on every lit pixel, and four
    // taps cost a quarter of the frame for an edge a texel softer.
    return texture(map, vec3(q.xy, q.z - bias));
}
void main() {
    vec2 uv = vUv * uUvScale;
    vec4 base = uColor * texture(uTexture, uv);
    vec3 color = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
#ifdef NORMAL_MAP
        vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
        vec3 b = cross(n, t) * (vTangent.w < 0.0 ? -1.0 : 1.0);
        vec3 m = texture(uNormalMap, uv).xyz * 2.0 - 1.0;
        n = normalize(t * m.x + b * m.y + n * m.z);
#endif
        vec3 toEye = uCameraPosition - vWorldPosition;
        if (dot(n, toEye) < 0.0) n = -n; // both faces of planes and open meshes
        vec3 light = uAmbient;
        // Only this draw's lights, those whose range meets its bounds; a
        // fragment beyond a light's range pays one distance for it. The two
        // shadowed lights' shares wait for the loop's end: a software
        // rasteriser runs both sides of a branch that differs between pixels,
        // so a tap inside the loop was paid for by every light of every pixel
        // (eight taps where two do).
        vec3 shadowed0 = vec3(0.0), shadowed1 = vec3(0.0);
        float facing0 = 0.0, facing1 = 0.0;
        for (int k = 0; k < 4; ++k) {
            int i = int(vLights[k]);
            if (i < 0) break;
            vec3 toLight = uLightPositionReach[i].xyz - vWorldPosition;
            float d2 = dot(toLight, toLight);
            float x2 = d2 * uLightPositionReach[i].w; // (distance / range)²
            if (x2 >= 1.0) continue;
            vec3 l = toLight * inversesqrt(max(d2, 1e-8));
            float window = 1.0 - x2 * x2;
            // Full strength in the inner quarter of a spot's cone (cosines),
            // none at its edge; a point light's scale 0 and offset 1 keep it whole.
            float cone = clamp(dot(-l, uLightDirectionCone[i].xyz) * uLightDirectionCone[i].w + uLightColorCone[i].w, 0.0, 1.0);
            float facing = max(dot(n, l), 0.0);
            float strength = facing * window * window * cone * cone * (3.0 - 2.0 * cone) / (1.0 + d2);
            vec3 share = uLightColorCone[i].rgb * strength;
            if (i == uShadowLight[0]) { shadowed0 = share; facing0 = facing; }
            else if (i == uShadowLight[1]) { shadowed1 = share; facing1 = facing; }
            else light += share;
        }
        // Only where the light reaches (in range, in its cone, facing it).
        if (dot(shadowed0, vec3(1.0)) > 0.0) light += shadowed0 * Lit(uShadowMap0, vShadow0, facing0);
        if (dot(shadowed1, vec3(1.0)) > 0.0) light += shadowed1 * Lit(uShadowMap1, vShadow1, facing1);
        color *= light;
    }
    color += uEmission;
    if (uFog == 1) {
        // exp(-(distance × density)²), without the square root.
        vec3 e = uCameraPosition - vWorldPosition;
        color = mix(uFogColor, color, exp2(dot(e, e) * (uFogDensity * uFogDensity * -1.442695)));
    } else if (uFog == 2) {
        color = mix(uFogColor, color, vFog);
    }
    color *= uExposure;
    // The screen's gamma 2.2: c^(1/2.2) as a sum of c and its square and
    // fourth roots, within 0.53 of a level of 255 everywhere (0 stays 0 and 1
    // stays 1): two square roots cost a software rasteriser far less than
    // pow's logarithm and exponential.
    vec3 c = clamp(color, 0.0, 1.0);
    vec3 root = sqrt(c);
    fragColor = vec4(-0.07219263 * c + 0.99979188 * root + 0.07240075 * sqrt(root), base.a);
}
)";

// The shadow maps only write depth.
constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

constexpr const char* kHudVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kHudFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTexture, vUv);
    // HUD colours are given as they should look on screen.
    fragColor = c;
}
)";

#ifdef __EMSCRIPTEN__
bool IsGles() { return true; } // WebGL 2 is OpenGL ES 3.0
#else
bool IsGles() { return !epoxy_is_desktop_gl(); }
#endif

// `defines`: lines put before the body, choosing a variant of a shader.
GLuint Compile(GLenum kind, const char* body, std::string& error, const char* defines = "") {
    const std::string source =
        std::string(IsGles() ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n") +
        defines + body;
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment, std::string& error, const char* defines = "") {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error, defines);
    if (!vs) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error, defines);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

Vector3 Rgb(Color c) { return {c.r, c.g, c.b}; }

bool SameLook(const SurfaceLook& a, const SurfaceLook& b) {
    return a.texture == b.texture && a.normalMap == b.normalMap && a.color == b.color && a.emission == b.emission &&
           a.tiling == b.tiling && a.unlit == b.unlit;
}

// Equal looks give equal keys, so that sorting by key puts them side by side.
uint32_t LookKey(const SurfaceLook& look) {
    uint32_t h = 2166136261u;
    auto mix = [&h](const void* data, size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 16777619u;
    };
    mix(&look.texture, sizeof look.texture);
    mix(&look.normalMap, sizeof look.normalMap);
    const float numbers[] = {look.color.r, look.color.g, look.color.b, look.color.a, look.emission.r, look.emission.g,
                             look.emission.b, look.tiling.x, look.tiling.y, look.unlit ? 1.0f : 0.0f};
    mix(numbers, sizeof numbers);
    return h;
}

} // namespace

struct GLRenderer::Gpu {
    // A run of a mesh's indices (as uploaded) and the box of its vertices.
    struct Part {
        Bounds bounds;
        GLsizei first = 0, count = 0;
    };
    struct MeshBuffers {
        std::shared_ptr<LifeToken> life; // the mesh's; a different token at the same address is a new mesh
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        bool tangents = false;
        std::vector<Part> parts; // one for the whole mesh unless it is drawn face by face
    };
    struct TextureObject {
        std::shared_ptr<LifeToken> life;
        GLuint id = 0;
    };
    // Which faces a draw shows: back faces are culled unless its mesh is
    // marked two-sided; a mirrored object (negative scale) turns its
    // triangles over, so its front faces wind the other way.
    enum Faces : uint8_t { kFront = 0, kFrontMirrored = 1, kBoth = 2 };
    // A shadow map is drawn again only when what it saw changed: its light's
    // view, or a caster that moved, was posed, came or went.
    struct ShadowMap {
        GLuint fbo = 0, texture = 0;
        int size = 0;
        uint64_t signature = 0; // of what it was drawn with; 0: nothing drawn yet
        uint64_t everything = 0; // of every caster in its light's reach, seen or not, when last checked
    };
    // The view drawn smaller than the screen (Low, Medium) and then stretched
    // onto it; the HUD is drawn afterwards at the screen's own size.
    struct SceneTarget {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };

    bool ready = false;
    bool failed = false;
    // The lit surfaces' program without and with a normal map: a software
    // rasteriser pays for the normal map's code on every pixel even behind
    // a uniform that is always false.
    GLuint meshPrograms[2] = {}, hudProgram = 0, depthProgram = 0;
    ShadowMap shadows[2];
    SceneTarget target;
    struct {
        GLint viewProjection, skinned, joints;
    } depth{};
    GLuint white = 0;
    GLuint hudVao = 0, hudVbo = 0;
    std::unordered_map<const Mesh*, MeshBuffers> meshes;
    std::unordered_map<const Texture*, TextureObject> textures;
    std::unordered_map<const Texture*, TextureObject> surfaceTextures;
    struct MeshUniforms {
        GLint viewProjection, color, texture, emission, unlit, ambient, cameraPosition, fog,
            fogColor, fogDensity, lightPositionReach, lightColorCone, lightDirectionCone, skinned, joints,
            normalMap, shadowLight, shadowMatrix, shadowMap0, shadowMap1, uvScale, exposure;
    } meshUniforms[2]{};
    // This frame's renderers in a pass, sorted so that neighbours share their
    // look and mesh (or, for depth, their distance), and drawn a run of
    // equals at a time with their object matrices and lights as instance
    // data; kept between frames: no allocation per frame.
    struct Draw {
        const Renderer* renderer;
        const Mesh* mesh;
        SurfaceLook look;
        float distance;               // from the eye to the bounds, 0 inside them
        float lights[kLightsPerDraw]; // indices into `lights`, -1 for none
        Faces faces;
        uint16_t part = 0; // of the mesh's buffers
        bool bigFace = false; // one flat part of a big mesh drawn face by face
        Bounds bounds{};   // the part's, in the world
        // Where in the pass it may show past nearer occluders; unbounded until culled.
        OcclusionBuffer::PixelRect seen{0, 0, kUnbounded, kUnbounded};
    };
    static constexpr int kUnbounded = 1 << 30;
    struct Ordered {
        uint64_t key;
        float distance;
        uint32_t index;
        bool operator<(const Ordered& o) const { return key != o.key ? key < o.key : distance < o.distance; }
    };
    std::vector<Draw> draws;
    std::vector<Ordered> order;
    std::vector<float> instances; // kInstanceFloats per drawn renderer, in order
    // One per pass: a pass's instances stay untouched until its draws are done with them.
    GLuint instanceBuffers[kPasses] = {};
    // This frame's lights, nearest the eye first, and what the shader reads of them.
    std::vector<const Light*> lights;
    Vector4 positionRange[kMaxLights];
    // As the lit shader reads them, with what it can be spared worked out once a frame.
    Vector4 positionReach[kMaxLights], colorCone[kMaxLights], directionCone[kMaxLights];
    int shadowLight[2] = {-1, -1};
    Matrix4 shadowMatrix[2] = {Matrix4(1.0f), Matrix4(1.0f)};
    uint64_t frameNumber = 0;
    // What the nearest big surfaces hide in the pass being drawn.
    OcclusionBuffer occlusion;
    bool occlusionCulling = true;
    size_t hiddenInView = 0, drawnInView = 0; // the last frame's draws in the camera's frustum left out as hidden, and drawn
    bool passTurnsFaces = false; // the pass being drawn shows front faces clockwise
    int passWidth = 0, passHeight = 0; // the pass's pixels, for its scissor
    bool scissoring = false;
    OcclusionBuffer::PixelRect scissor;
    std::vector<Matrix4> jointMatrices; // kept: no allocation per frame
    std::vector<Vector4> jointRows;
    GLint hudScreen = -1, hudTexture = -1;
    // Per-pass fragment counts (benchmarks): a query per counted pass.
    enum Counted { kCountLampMap, kCountBulbMap, kCountLit, kCountOverlays, kCounted };
    bool counting = false;
    GLuint fragmentQueries[kCounted] = {};
    GLuint litSamplesQuery = 0; // samples that pass the lit pass's depth test: the pixels it shades
    bool counted[kCounted] = {};
    PassFragments fragments;

    void BeginCount(int pass) {
#ifndef __EMSCRIPTEN__
        if (!counting) return;
        if (!fragmentQueries[0]) glGenQueries(kCounted, fragmentQueries);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, fragmentQueries[pass]);
        if (pass == kCountLit) {
            if (!litSamplesQuery) glGenQueries(1, &litSamplesQuery);
            glBeginQuery(GL_SAMPLES_PASSED, litSamplesQuery);
        }
        counted[pass] = true;
#else
        (void)pass;
#endif
    }
    void EndCount(int pass) {
#ifndef __EMSCRIPTEN__
        if (!counting) return;
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        if (pass == kCountLit) glEndQuery(GL_SAMPLES_PASSED);
#else
        (void)pass;
#endif
    }
    // Waits for the frame's counts; a pass that drew nothing counts 0.
    void ReadCounts() {
        fragments = PassFragments{};
#ifndef __EMSCRIPTEN__
        if (!counting) return;
        double* out[kCounted] = {&fragments.shadowMaps[0], &fragments.shadowMaps[1], &fragments.litPass, &fragments.overlays};
        for (int i = 0; i < kCounted; ++i) {
            GLuint64 n = 0;
            if (counted[i]) glGetQueryObjectui64v(fragmentQueries[i], GL_QUERY_RESULT, &n);
            *out[i] = static_cast<double>(n);
            if (i == kCountLit && counted[i]) {
                GLuint64 shaded = 0;
                glGetQueryObjectui64v(litSamplesQuery, GL_QUERY_RESULT, &shaded);
                fragments.litPixels = static_cast<double>(shaded);
            }
            counted[i] = false;
        }
#endif
    }

    ~Gpu() {
        if (!ready) return;
        for (auto& [_, m] : meshes) Release(m);
        for (auto& [_, t] : textures) glDeleteTextures(1, &t.id);
        for (auto& [_, t] : surfaceTextures) glDeleteTextures(1, &t.id);
        glDeleteTextures(1, &white);
        glDeleteBuffers(1, &hudVbo);
        glDeleteVertexArrays(1, &hudVao);
        for (GLuint program : meshPrograms) glDeleteProgram(program);
        glDeleteProgram(hudProgram);
        glDeleteProgram(depthProgram);
        glDeleteBuffers(kPasses, instanceBuffers);
        if (fragmentQueries[0]) glDeleteQueries(kCounted, fragmentQueries);
        if (litSamplesQuery) glDeleteQueries(1, &litSamplesQuery);
        for (ShadowMap& map : shadows) FreeShadowMap(map);
        FreeTarget();
    }

    static void Release(MeshBuffers& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        glDeleteVertexArrays(1, &m.vao);
        m = MeshBuffers{};
    }

    bool Setup() {
        std::string error;
        meshPrograms[0] = Link(kMeshVertex, kMeshFragment, error);
        if (meshPrograms[0]) meshPrograms[1] = Link(kMeshVertex, kMeshFragment, error, "#define NORMAL_MAP\n");
        if (meshPrograms[1]) hudProgram = Link(kHudVertex, kHudFragment, error);
        if (hudProgram) depthProgram = Link(kMeshVertex, kDepthFragment, error);
        if (!meshPrograms[1] || !hudProgram || !depthProgram) {
            Log::Error("the renderer cannot build its shaders: " + error);
            failed = true;
            return false;
        }
        for (int k = 0; k < 2; ++k) {
            auto at = [program = meshPrograms[k]](const char* name) { return glGetUniformLocation(program, name); };
            meshUniforms[k] = {at("uViewProjection"), at("uColor"), at("uTexture"),
                               at("uEmission"), at("uUnlit"), at("uAmbient"), at("uCameraPosition"), at("uFog"), at("uFogColor"),
                               at("uFogDensity"), at("uLightPositionReach"), at("uLightColorCone"),
                               at("uLightDirectionCone"), at("uSkinned"), at("uJoints"), at("uNormalMap"),
                               at("uShadowLight"), at("uShadowMatrix"), at("uShadowMap0"), at("uShadowMap1"), at("uUvScale"),
                               at("uExposure")};
        }
        depth = {glGetUniformLocation(depthProgram, "uViewProjection"),
                 glGetUniformLocation(depthProgram, "uSkinned"), glGetUniformLocation(depthProgram, "uJoints")};
        glGenBuffers(kPasses, instanceBuffers);
        hudScreen = glGetUniformLocation(hudProgram, "uScreen");
        hudTexture = glGetUniformLocation(hudProgram, "uTexture");

        const uint8_t pixel[4] = {255, 255, 255, 255};
        white = Upload(1, 1, pixel);

        glGenVertexArrays(1, &hudVao);
        glGenBuffers(1, &hudVbo);
        glBindVertexArray(hudVao);
        glBindBuffer(GL_ARRAY_BUFFER, hudVbo);
        const auto stride = static_cast<GLsizei>(sizeof(Canvas2D::Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Canvas2D::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Canvas2D::Vertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Canvas2D::Vertex, color)));
        glBindVertexArray(0);
        ready = true;
        return true;
    }

    static void FreeShadowMap(ShadowMap& map) {
        if (map.fbo) glDeleteFramebuffers(1, &map.fbo);
        if (map.texture) glDeleteTextures(1, &map.texture);
        map = ShadowMap{};
    }

    // A depth texture of `size`² compared in hardware; false (and no map)
    // where the driver cannot draw into one.
    bool MakeShadowMap(ShadowMap& map, int size) {
        FreeShadowMap(map);
        glGenTextures(1, &map.texture);
        glBindTexture(GL_TEXTURE_2D, map.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &map.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            FreeShadowMap(map);
            return false;
        }
        map.size = size;
        return true;
    }

    void FreeTarget() {
        if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
        if (target.color) glDeleteRenderbuffers(1, &target.color);
        if (target.depth) glDeleteRenderbuffers(1, &target.depth);
        target = SceneTarget{};
    }

    // The framebuffer the view is drawn into at `width` × `height`: the
    // screen's own when they are the screen's size, else the scene target.
    // False when the driver cannot make one (the view is then drawn full size).
    bool BindTarget(int width, int height, Vector2 screen) {
        if (width >= static_cast<int>(screen.x) && height >= static_cast<int>(screen.y)) {
            FreeTarget();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        if (!target.fbo || target.width != width || target.height != height) {
            FreeTarget();
            glGenRenderbuffers(1, &target.color);
            glBindRenderbuffer(GL_RENDERBUFFER, target.color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glGenRenderbuffers(1, &target.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glGenFramebuffers(1, &target.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Warning("the renderer cannot draw the view at a lower resolution here; it draws it full size");
                FreeTarget();
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                return false;
            }
            target.width = width;
            target.height = height;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        return true;
    }

    // Stretches the scene target over the whole screen.
    void Upscale(Vector2 screen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, static_cast<GLint>(screen.x), static_cast<GLint>(screen.y),
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // `srgb`: the pixels are colours as seen, turned linear by the sampler
    // so that lighting adds light, not screen values.
    static GLuint Upload(int width, int height, const uint8_t* rgba, bool srgb = false) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glGenerateMipmap(GL_TEXTURE_2D);
        // Bilinear in the nearest mip level: half the texel reads (and sRGB
        // decodes) of blending two levels, which a software rasteriser pays
        // on every pixel, for a step between levels no one sees in the dark.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return id;
    }

    // Surfaces read colour pictures as sRGB; the HUD draws pixels as they
    // are, and so does a normal map (directions, whatever file it came from:
    // a picture read from a PNG is not marked linear).
    GLuint TextureFor(const Texture* texture, bool surface = false) {
        if (!texture || texture->width <= 0 || texture->height <= 0 ||
            texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
            return white;
        const bool srgb = surface && !texture->linear;
        TextureObject& t = (srgb ? surfaceTextures : textures)[texture];
        if (t.id && t.life != texture->Life()) {
            glDeleteTextures(1, &t.id);
            t = TextureObject{};
        }
        if (!t.id) {
            t.id = Upload(texture->width, texture->height, texture->rgba.data(), srgb);
            t.life = texture->Life();
        }
        return t.id;
    }

    const MeshBuffers& BuffersFor(const Mesh& m) {
        MeshBuffers& b = meshes[&m];
        if (b.vao && b.life != m.Life()) Release(b);
        if (b.vao) return b;
        b.life = m.Life();
        const std::vector<Vector3> computed = m.normals.empty() ? ComputeNormals(m) : std::vector<Vector3>{};
        const std::vector<Vector3>& normals = m.normals.empty() ? computed : m.normals;
        std::vector<float> interleaved;
        interleaved.reserve(m.vertices.size() * kVertexFloats);
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            const Vector3 p = m.vertices[i], n = normals[i];
            const Vector2 uv = m.uvs.empty() ? Vector2(0.0f) : m.uvs[i];
            const Vector4 j = m.joints.empty() ? Vector4(0.0f) : Vector4(m.joints[i]);
            const Vector4 w = m.weights.empty() ? Vector4(1.0f, 0.0f, 0.0f, 0.0f) : m.weights[i];
            const Vector4 t = m.tangents.empty() ? Vector4(1.0f, 0.0f, 0.0f, 1.0f) : m.tangents[i];
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, j.x, j.y, j.z, j.w, w.x, w.y,
                                                   w.z, w.w, t.x, t.y, t.z, t.w});
        }
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ebo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        const std::vector<uint32_t> indices = SplitIntoParts(m, b.parts);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = kVertexFloats * sizeof(float);
        const int sizes[] = {3, 3, 2, 4, 4, 4};
        size_t offset = 0;
        for (GLuint a = 0; a < 6; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
            offset += static_cast<size_t>(sizes[a]);
        }
        for (GLuint a = kInstanceLocation; a < kInstanceLocation + kInstanceAttributes; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        b.tangents = !m.tangents.empty();
        glBindVertexArray(0);
        b.indexCount = static_cast<GLsizei>(m.indices.size());
        return b;
    }

    // The mesh's indices grouped by the plane each triangle lies in, and
    // those groups as `parts`, when the mesh is big, still and made of few
    // planes; otherwise its indices as they are and one part.
    static std::vector<uint32_t> SplitIntoParts(const Mesh& m, std::vector<Part>& parts) {
        parts.clear();
        const size_t triangles = m.indices.size() / 3;
        Bounds whole;
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            whole.min = i ? glm::min(whole.min, m.vertices[i]) : m.vertices[i];
            whole.max = i ? glm::max(whole.max, m.vertices[i]) : m.vertices[i];
        }
        const Vector3 extent = whole.Size();
        const bool parted = m.joints.empty() && triangles <= kOccluderTriangles &&
                            std::max({extent.x, extent.y, extent.z}) >= kPartedExtent;
        std::vector<int> planeOf(triangles, 0);
        if (parted) {
            // Planes by their normal and offset, rounded: the faces of one wall
            // are one part, and a sliver of a triangle with no normal joins none.
            std::vector<std::array<int32_t, 4>> planes;
            for (size_t t = 0; t < triangles && planes.size() <= kMaxParts; ++t) {
                const Vector3 a = m.vertices[m.indices[t * 3]], b = m.vertices[m.indices[t * 3 + 1]],
                              c = m.vertices[m.indices[t * 3 + 2]];
                const Vector3 cross = glm::cross(b - a, c - a);
                const float length = glm::length(cross);
                std::array<int32_t, 4> key{0, 0, 0, INT32_MIN};
                if (length > 1e-8f) {
                    const Vector3 n = cross / length;
                    key = {static_cast<int32_t>(std::lround(n.x * 100.0f)), static_cast<int32_t>(std::lround(n.y * 100.0f)),
                           static_cast<int32_t>(std::lround(n.z * 100.0f)), static_cast<int32_t>(std::lround(glm::dot(n, a) * 100.0f))};
                }
                const auto found = std::find(planes.begin(), planes.end(), key);
                planeOf[t] = static_cast<int>(found - planes.begin());
                if (found == planes.end()) planes.push_back(key);
            }
            if (planes.size() > kMaxParts || planes.size() < 2) std::fill(planeOf.begin(), planeOf.end(), 0);
        }
        const int count = triangles ? 1 + *std::max_element(planeOf.begin(), planeOf.end()) : 0;
        std::vector<uint32_t> indices;
        indices.reserve(m.indices.size());
        for (int plane = 0; plane < count; ++plane) {
            Part part;
            part.first = static_cast<GLsizei>(indices.size());
            for (size_t t = 0; t < triangles; ++t) {
                if (planeOf[t] != plane) continue;
                for (size_t k = 0; k < 3; ++k) {
                    const uint32_t v = m.indices[t * 3 + k];
                    const Vector3 p = m.vertices[v];
                    part.bounds.min = indices.size() > static_cast<size_t>(part.first) ? glm::min(part.bounds.min, p) : p;
                    part.bounds.max = indices.size() > static_cast<size_t>(part.first) ? glm::max(part.bounds.max, p) : p;
                    indices.push_back(v);
                }
            }
            part.count = static_cast<GLsizei>(indices.size()) - part.first;
            if (part.count > 0) parts.push_back(part);
        }
        if (parts.empty()) parts.push_back({whole, 0, 0});
        return indices;
    }

    // The joints of a skinned renderer into `location`; false when it draws still.
    bool UploadJoints(const Renderer& renderer, const Mesh& m, GLint location) {
        if (!renderer.IsPosed() || m.joints.empty()) return false;
        static_cast<const SkinnedMeshRenderer&>(renderer).JointMatrices(jointMatrices);
        if (jointMatrices.empty()) return false;
        jointRows.resize(jointMatrices.size() * 3);
        for (size_t j = 0; j < jointMatrices.size(); ++j) {
            const glm::mat4 rows = glm::transpose(jointMatrices[j]);
            for (int r = 0; r < 3; ++r) jointRows[j * 3 + static_cast<size_t>(r)] = rows[r];
        }
        glUniform4fv(location, static_cast<GLsizei>(jointRows.size()), glm::value_ptr(jointRows[0]));
        return true;
    }


    static Faces FacesOf(const Renderer& renderer, const Mesh& m) {
        if (m.twoSided) return kBoth;
        return glm::determinant(glm::mat3(renderer.WorldMatrix())) < 0.0f ? kFrontMirrored : kFront;
    }

    // The game's world is left-handed: seen through its cameras a front face
    // winds clockwise on screen, while a light's view (built right-handed)
    // keeps it counter-clockwise. The sign of the pass's matrix tells which.
    static bool TurnsFacesOver(const Matrix4& viewProjection) { return glm::determinant(viewProjection) > 0.0f; }

    void SetFaces(Faces faces) const {
        if (faces == kBoth) {
            glDisable(GL_CULL_FACE);
            return;
        }
        glEnable(GL_CULL_FACE);
        glFrontFace((faces == kFrontMirrored) != passTurnsFaces ? GL_CW : GL_CCW);
    }

    // Pass 1: the lights nearest the eye that can reach into the view, and
    // what the shader reads of them.
    void ChooseLights(const RenderWorld& scene, const Frustum& frustum, Vector3 eye) {
        lights.clear();
        for (const Light* light : scene.Lights()) {
            const Vector3 p = light->GetTransform().Position();
            const float r = std::max(light->m_range, 0.0f);
            if (light->m_intensity <= 0.0f || r <= 0.0f || !frustum.Intersects({p - Vector3(r), p + Vector3(r)})) continue;
            lights.push_back(light);
        }
        std::sort(lights.begin(), lights.end(), [&](const Light* a, const Light* b) {
            return Math::Distance(a->GetTransform().Position(), eye) < Math::Distance(b->GetTransform().Position(), eye);
        });
        if (lights.size() > kMaxLights) lights.resize(kMaxLights);
        for (size_t i = 0; i < lights.size(); ++i) {
            const Light& l = *lights[i];
            const Transform& t = l.GetTransform();
            positionRange[i] = Vector4(t.Position(), std::max(l.m_range, 1e-3f));
            const float half = std::clamp(l.m_spotAngle, 1.0f, 179.0f) * 0.5f * Math::Deg2Rad;
            const float cosOuter = std::cos(half), cosInner = cosOuter + 0.25f * (1.0f - cosOuter);
            const float scale = l.m_type == LightType::Spot ? 1.0f / std::max(cosInner - cosOuter, 1e-6f) : 0.0f;
            const float offset = l.m_type == LightType::Spot ? -cosOuter * scale : 1.0f;
            positionReach[i] = Vector4(t.Position(), 1.0f / (positionRange[i].w * positionRange[i].w));
            colorCone[i] = Vector4(Rgb(l.m_color) * l.m_intensity, offset);
            directionCone[i] = Vector4(t.Forward(), scale);
        }
    }

    // The lights whose range meets `bounds`, at most kLightsPerDraw, those
    // that add most first; -1 fills the rest.
    void LightsFor(const Bounds& bounds, float (&out)[kLightsPerDraw]) const {
        float strength[kLightsPerDraw];
        int n = 0;
        for (size_t i = 0; i < lights.size(); ++i) {
            const Vector3 p(positionRange[i]);
            const Vector3 nearest = glm::clamp(p, bounds.min, bounds.max);
            const float d2 = glm::dot(nearest - p, nearest - p);
            const float r = positionRange[i].w;
            if (d2 >= r * r) continue;
            const Vector3 c(colorCone[i]);
            const float s = (c.x + c.y + c.z) / (1.0f + d2);
            int at = n < kLightsPerDraw ? n++ : kLightsPerDraw;
            if (at == kLightsPerDraw && s <= strength[kLightsPerDraw - 1]) continue;
            if (at == kLightsPerDraw) at = kLightsPerDraw - 1;
            for (; at > 0 && strength[at - 1] < s; --at) {
                strength[at] = strength[at - 1];
                out[at] = out[at - 1];
            }
            strength[at] = s;
            out[at] = static_cast<float>(i);
        }
        for (int k = n; k < kLightsPerDraw; ++k) out[k] = -1.0f;
    }

    // Sorts `draws` into `order` and writes their instance data into pass
    // `pass`'s buffer: the nearest first, in coarse steps so that equal
    // meshes (and, in the lit pass, looks) at about one distance still share
    // a draw; the lit pass draws the big faces of rooms after the rest.
    void Order(int pass) {
        order.clear();
        for (size_t i = 0; i < draws.size(); ++i) {
            const Draw& d = draws[i];
            const uint64_t meshKey = (static_cast<uint32_t>(std::hash<const Mesh*>()(d.mesh)) + d.part * 2654435761u) & 0x3fffffffu;
            const uint64_t faces = static_cast<uint64_t>(d.faces) << 30;
            uint64_t key = faces | meshKey;
            // Steps of a quarter of a doubling of the distance: 0.5 m near the eye, 2 m at 8 m.
            const auto step = static_cast<uint64_t>(std::min(4.0f * std::log2(1.0f + d.distance), 255.0f));
            if (pass == kLitPass && d.bigFace) {
                // A room's faces go last, nearest first, each on its own:
                // they surround what stands in the room, and seldom lie in
                // front of each other.
                key = (1ull << 63) | static_cast<uint64_t>(std::min(d.distance, 1e6f) * 1024.0f);
            } else if (pass == kLitPass) {
                key |= (step << 48) | (static_cast<uint64_t>(LookKey(d.look) & 0xffffu) << 32);
            } else {
                key |= step << 32;
            }
            order.push_back({key, d.distance, static_cast<uint32_t>(i)});
        }
        std::sort(order.begin(), order.end());
        instances.resize(order.size() * kInstanceFloats);
        float* out = instances.data();
        for (const Ordered& o : order) {
            const Draw& d = draws[o.index];
            std::memcpy(out, glm::value_ptr(d.renderer->WorldMatrix()), 16 * sizeof(float));
            std::memcpy(out + 16, glm::value_ptr(d.renderer->NormalMatrix()), 9 * sizeof(float));
            std::memcpy(out + 25, d.lights, kLightsPerDraw * sizeof(float));
            out += kInstanceFloats;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffers[pass]);
        // A fresh store each frame: the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(), GL_STREAM_DRAW);
    }

    // How many draws from `first` in `order` make one instanced draw: the
    // same mesh and faces (and look, in the lit pass), none bent by its own joints.
    size_t RunLength(size_t first, bool byLook) const {
        const Draw& a = draws[order[first].index];
        if (a.renderer->IsPosed()) return 1;
        size_t n = 1;
        for (; first + n < order.size(); ++n) {
            const Draw& b = draws[order[first + n].index];
            if (b.mesh != a.mesh || b.part != a.part || b.faces != a.faces || b.renderer->IsPosed() || (byLook && !SameLook(a.look, b.look))) break;
        }
        return n;
    }

    // Points the bound mesh's instance attributes at instance `first` of pass `pass`.
    void PointInstances(int pass, size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffers[pass]);
        const GLsizei stride = kInstanceFloats * sizeof(float);
        const size_t base = first * kInstanceFloats * sizeof(float);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kInstanceLocation + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(kInstanceLocation + 4 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + (16 + c * 3) * sizeof(float)));
        glVertexAttribPointer(kInstanceLocation + 7, kLightsPerDraw, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + 25 * sizeof(float)));
    }

    // `instances` copies of one part of a bound mesh.
    static void DrawPart(const MeshBuffers& buffers, uint16_t part, size_t instances) {
        const Part& p = buffers.parts[part];
        glDrawElementsInstanced(GL_TRIANGLES, p.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<uintptr_t>(p.first) * sizeof(uint32_t)),
                                static_cast<GLsizei>(instances));
    }

    // Draws `order` with the depth program (already in use), a run of equals at a time.
    void DrawDepthRuns(int pass) {
        for (size_t i = 0; i < order.size();) {
            const Draw& draw = draws[order[i].index];
            const size_t n = RunLength(i, false);

            SetFaces(draw.faces);
            glUniform1i(depth.skinned, UploadJoints(*draw.renderer, *draw.mesh, depth.joints) ? 1 : 0);
            const MeshBuffers& buffers = BuffersFor(*draw.mesh);
            glBindVertexArray(buffers.vao);
            PointInstances(pass, i);
            ScissorRun(i, n);
            DrawPart(buffers, draw.part, n);
            i += n;
        }
        EndScissor();
        glBindVertexArray(0);
    }

    // What a shadow map shows, as one number: its light's view and each
    // caster's identity, place and mesh. The place is the world matrix
    // itself, not the transform's pose version: a body at rest under physics
    // is written back each step unmoved and must not redraw the map. A posed
    // body may move without its object moving, so it changes the number
    // every frame.
    uint64_t ShadowSignature(const Matrix4& lightViewProjection, int size) const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* data, size_t bytes) {
            const auto* b = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < bytes; ++i) h = (h ^ b[i]) * 1099511628211ull;
        };
        mix(glm::value_ptr(lightViewProjection), 16 * sizeof(float));
        mix(&size, sizeof size);
        for (const Draw& d : draws) {
            mix(&d.renderer, sizeof d.renderer);
            mix(&d.mesh, sizeof d.mesh);
            mix(&d.part, sizeof d.part);
            if (d.renderer->IsPosed()) mix(&frameNumber, sizeof frameNumber);
            else mix(glm::value_ptr(d.renderer->WorldMatrix()), 16 * sizeof(float));
        }
        return h == 0 ? 1 : h;
    }

    // Depth from the light's eye for every renderer its cone reaches, when
    // that changed since the map was last drawn.
    void DrawShadowMap(ShadowMap& map, const RenderWorld& scene, const Matrix4& lightViewProjection, Vector3 lightPosition,
                       float range) {
        const Frustum cone(lightViewProjection);
        draws.clear();
        for (const Renderer* renderer : scene.Renderers()) {
            const Mesh& m = renderer->DrawnMesh();
            const Bounds whole = renderer->WorldBounds();
            if (m.indices.empty() || !cone.Intersects(whole)) continue;
            // Glowing and unlit surfaces (the bulb itself) never block light.
            const SurfaceLook look = renderer->Look();
            if (look.unlit) continue;
            const MeshBuffers& buffers = BuffersFor(m);
            const Faces faces = FacesOf(*renderer, m);
            for (size_t p = 0; p < buffers.parts.size(); ++p) {
                Bounds bounds;
                if (!PartSeen(buffers, p, *renderer, whole, cone, bounds)) continue;
                // Beyond the light's reach a caster can only shade what it does not light.
                const float distance = Math::Distance(glm::clamp(lightPosition, bounds.min, bounds.max), lightPosition);
                if (distance >= range) continue;
                draws.push_back(PartDraw(*renderer, m, look, distance, faces, buffers, p, bounds));
            }
        }
        // Nothing in reach changed at all: no need to work out what is seen.
        const uint64_t everything = ShadowSignature(lightViewProjection, map.size);
        if (everything == map.everything && map.signature != 0) return;
        map.everything = everything;
        // A caster the light cannot see behind walls adds nothing to its map,
        // and its moving (a creature breathing in the next room) must not
        // draw the map again.
        passTurnsFaces = TurnsFacesOver(lightViewProjection);
        CullHidden(lightViewProjection, map.size, map.size);
        const uint64_t signature = ShadowSignature(lightViewProjection, map.size);
        if (signature == map.signature) return;
        map.signature = signature;
        glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
        glViewport(0, 0, map.size, map.size);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glUseProgram(depthProgram);
        glUniformMatrix4fv(depth.viewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        passTurnsFaces = TurnsFacesOver(lightViewProjection);
        const int pass = kShadowPass + static_cast<int>(&map - shadows);
        BeginCount(kCountLampMap + static_cast<int>(&map - shadows));
        Order(pass);
        DrawDepthRuns(pass);
        EndCount(kCountLampMap + static_cast<int>(&map - shadows));
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Pass 2: the shadow maps. The nearest shadowing spot light (the
    // player's lamp) gets one and, when the quality allows, the nearest
    // shadowing point light another, looking straight down over the wide
    // cone a hanging bulb lights most.
    void DrawShadows(const RenderWorld& scene, const QualityPreset& preset) {
        shadowLight[0] = shadowLight[1] = -1;
        for (int slot = 0; slot < 2; ++slot) {
            ShadowMap& map = shadows[slot];
            if (slot >= preset.shadowMaps) {
                if (map.fbo) FreeShadowMap(map);
                continue;
            }
            const LightType kind = slot == 0 ? LightType::Spot : LightType::Point;
            for (size_t i = 0; i < lights.size(); ++i) {
                const Light& l = *lights[i];
                if (l.m_type != kind || !l.m_shadows) continue;
                if (map.size != preset.shadowSize && !MakeShadowMap(map, preset.shadowSize)) {
                    Log::Warning("the renderer cannot draw shadow maps here; lights cast none");
                    break;
                }
                const Transform& t = l.GetTransform();
                const Vector3 forward = kind == LightType::Spot ? t.Forward() : -Math::Up;
                const Vector3 up = std::abs(forward.y) > 0.99f ? Math::Forward : Math::Up;
                const float angle = kind == LightType::Spot ? std::clamp(l.m_spotAngle, 1.0f, 179.0f) * 1.1f : 150.0f;
                const Matrix4 view = glm::lookAt(t.Position(), t.Position() + forward, up);
                const Matrix4 projection =
                    glm::perspective(std::min(angle, 170.0f) * Math::Deg2Rad, 1.0f, 0.05f, std::max(l.m_range, 0.1f));
                const Matrix4 lightViewProjection = projection * view;
                DrawShadowMap(map, scene, lightViewProjection, t.Position(), std::max(l.m_range, 0.1f));
                // Clip space to the map's [0, 1] texture and depth range.
                const Matrix4 bias = glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));
                shadowMatrix[slot] = bias * lightViewProjection;
                shadowLight[slot] = static_cast<int>(i);
                break;
            }
        }
    }

    // Part `p` of a renderer whose whole bounds `frustum` already keeps: its
    // world bounds into `bounds`, and whether the frustum keeps it too.
    static bool PartSeen(const MeshBuffers& buffers, size_t p, const Renderer& renderer, const Bounds& whole,
                         const Frustum& frustum, Bounds& bounds) {
        if (buffers.parts.size() == 1) {
            bounds = whole;
            return true;
        }
        bounds = buffers.parts[p].bounds.Transformed(renderer.WorldMatrix());
        return frustum.Intersects(bounds);
    }
    static Draw PartDraw(const Renderer& renderer, const Mesh& m, const SurfaceLook& look, float distance, Faces faces,
                         const MeshBuffers& buffers, size_t p, const Bounds& bounds) {
        Draw d{&renderer, &m, look, distance, {-1.0f, -1.0f, -1.0f, -1.0f}, faces};
        d.part = static_cast<uint16_t>(p);
        d.bigFace = buffers.parts.size() > 1;
        d.bounds = bounds;
        return d;
    }

    // The view's renderers, each with its distance from the eye and its lights.
    void CollectView(const RenderWorld& scene, const Frustum& frustum, Vector3 eye) {
        draws.clear();
        for (const Renderer* renderer : scene.Renderers()) {
            const Mesh& m = renderer->DrawnMesh();
            if (m.indices.empty()) continue;
            // Cached on the renderer until its transform chain or mesh changes.
            const Bounds whole = renderer->WorldBounds();
            if (!frustum.Intersects(whole)) continue;
            const MeshBuffers& buffers = BuffersFor(m);
            const SurfaceLook look = renderer->Look();
            const Faces faces = FacesOf(*renderer, m);
            for (size_t p = 0; p < buffers.parts.size(); ++p) {
                Bounds bounds;
                if (!PartSeen(buffers, p, *renderer, whole, frustum, bounds)) continue;
                const float distance = Math::Distance(glm::clamp(eye, bounds.min, bounds.max), eye);
                Draw d = PartDraw(*renderer, m, look, distance, faces, buffers, p, bounds);
                LightsFor(bounds, d.lights);
                draws.push_back(d);
            }
        }
    }

    // Drops from `draws` what the nearest big surfaces hide in a pass of
    // `width` × `height` pixels (passTurnsFaces already set for it). The
    // occluders are the drawn meshes of few triangles that are not bent by
    // joints, nearest first, up to a budget of triangles.
    size_t CullHidden(const Matrix4& viewProjection, int width, int height) {
        if (!occlusionCulling || draws.size() < 2) return 0;
        occlusion.Begin(viewProjection, width, height);
        order.clear();
        for (size_t i = 0; i < draws.size(); ++i) {
            const Draw& d = draws[i];
            if (d.renderer->IsPosed() || d.mesh->indices.size() > kOccluderTriangles * 3) continue;
            if (i > 0 && draws[i - 1].renderer == d.renderer) continue; // a mesh's other parts: added whole once
            order.push_back({0, d.distance, static_cast<uint32_t>(i)});
        }
        std::sort(order.begin(), order.end(), [](const Ordered& a, const Ordered& b) { return a.distance < b.distance; });
        size_t budget = kOccluderBudget * 3;
        for (const Ordered& o : order) {
            const Draw& d = draws[o.index];
            if (d.mesh->indices.size() > budget) continue;
            budget -= d.mesh->indices.size();
            occlusion.AddOccluder(*d.mesh, d.renderer->WorldMatrix(), (d.faces == kFrontMirrored) != passTurnsFaces, d.faces == kBoth);
        }
        const size_t before = draws.size();
        passWidth = width;
        passHeight = height;
        for (Draw& d : draws) d.seen = occlusion.Visible(d.bounds);
        draws.erase(std::remove_if(draws.begin(), draws.end(), [](const Draw& d) { return d.seen.Empty(); }), draws.end());
        return before - draws.size();
    }

    // Scissors a run of draws to where its renderers may show: a room seen
    // through a doorway is rasterised inside the doorway only. Everything
    // cut away lies behind nearer occluders and would fail the depth test,
    // so the picture is the same.
    void ScissorRun(size_t first, size_t n) {
        OcclusionBuffer::PixelRect r = draws[order[first].index].seen;
        for (size_t k = 1; k < n; ++k) {
            const OcclusionBuffer::PixelRect& o = draws[order[first + k].index].seen;
            r = {std::min(r.x0, o.x0), std::min(r.y0, o.y0), std::max(r.x1, o.x1), std::max(r.y1, o.y1)};
        }
        if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= passWidth && r.y1 >= passHeight) {
            EndScissor();
            return;
        }
        if (!scissoring) glEnable(GL_SCISSOR_TEST);
        if (!scissoring || r.x0 != scissor.x0 || r.y0 != scissor.y0 || r.x1 != scissor.x1 || r.y1 != scissor.y1)
            glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        scissoring = true;
        scissor = r;
    }
    void EndScissor() {
        if (scissoring) glDisable(GL_SCISSOR_TEST);
        scissoring = false;
    }

    // Pass 3b: the lit surfaces, nearest first: what stands in the rooms,
    // then the big faces of the rooms around it (see Order), so that each
    // visible pixel is shaded about once without a depth pre-pass. A
    // software rasteriser (llvmpipe here, a phone's browser without a
    // strong GPU) pays for every block of pixels it rasterises, hidden or
    // not, and a pre-pass made it rasterise every surface twice; with rooms
    // drawn face by face the nearest-first order leaves little to shade
    // twice, and the frame is as fast with less rasterised.
    void LitPass(const Matrix4& viewProjection, Vector3 eye, const RenderSettings& s, const QualityPreset& preset, float exposure) {
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        for (int k = 1; k >= 0; --k) { // the pass's uniforms in both programs, ending in the plain one
            const MeshUniforms& mesh = meshUniforms[k];
            glUseProgram(meshPrograms[k]);
            glUniform1iv(mesh.shadowLight, 2, shadowLight);
            glUniformMatrix4fv(mesh.shadowMatrix, 2, GL_FALSE, glm::value_ptr(shadowMatrix[0]));
            glUniform1i(mesh.shadowMap0, 2);
            glUniform1i(mesh.shadowMap1, 3);
            glUniformMatrix4fv(mesh.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
            glUniform3fv(mesh.cameraPosition, 1, glm::value_ptr(eye));
            glUniform3fv(mesh.ambient, 1, glm::value_ptr(Rgb(s.m_ambientLight)));
            glUniform1i(mesh.fog, !s.m_fog ? 0 : preset.vertexFog ? 2 : 1);
            glUniform3fv(mesh.fogColor, 1, glm::value_ptr(Rgb(s.m_fogColor)));
            glUniform1f(mesh.exposure, exposure);
            glUniform1f(mesh.fogDensity, s.m_fogDensity);
            glUniform1i(mesh.texture, 0);
            glUniform1i(mesh.normalMap, 1);
            const auto count = static_cast<GLsizei>(lights.size());
            if (count > 0) {
                glUniform4fv(mesh.lightPositionReach, count, glm::value_ptr(positionReach[0]));
                glUniform4fv(mesh.lightColorCone, count, glm::value_ptr(colorCone[0]));
                glUniform4fv(mesh.lightDirectionCone, count, glm::value_ptr(directionCone[0]));
            }
        }
        for (int slot = 0; slot < 2; ++slot) {
            glActiveTexture(GL_TEXTURE2 + static_cast<GLenum>(slot));
            // A slot without a map still needs a depth texture bound for its sampler; it is never read.
            glBindTexture(GL_TEXTURE_2D, shadows[slot].texture ? shadows[slot].texture : shadows[0].texture);
        }
        glActiveTexture(GL_TEXTURE0);

        BeginCount(kCountLit);
        Order(kLitPass);
        const SurfaceLook* boundLook = nullptr;
        const Texture* boundTexture = nullptr;
        int program = 0;
        for (size_t i = 0; i < order.size();) {
            const Draw& draw = draws[order[i].index];
            const size_t n = RunLength(i, true);
            const Mesh& m = *draw.mesh;
            const SurfaceLook& look = draw.look;
            const MeshBuffers& buffers = BuffersFor(m);
            // Per mesh: a look's normal map needs the mesh's tangents.
            const bool normalMap = look.normalMap && buffers.tangents;
            if (program != (normalMap ? 1 : 0)) {
                program = normalMap ? 1 : 0;
                glUseProgram(meshPrograms[program]);
                boundLook = nullptr; // the look's uniforms are the program's own
            }
            const MeshUniforms& mesh = meshUniforms[program];
            if (!boundLook || !SameLook(*boundLook, look)) {
                glUniform4f(mesh.color, look.color.r, look.color.g, look.color.b, look.color.a);
                glUniform3f(mesh.emission, look.emission.r, look.emission.g, look.emission.b);
                glUniform1i(mesh.unlit, look.unlit ? 1 : 0);
                glUniform2f(mesh.uvScale, look.tiling.x, look.tiling.y);
                if (!boundLook || look.texture != boundTexture) glBindTexture(GL_TEXTURE_2D, TextureFor(look.texture, true));
                boundLook = &look;
                boundTexture = look.texture;
            }
            if (normalMap) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, TextureFor(look.normalMap, false));
                glActiveTexture(GL_TEXTURE0);
            }
            SetFaces(draw.faces);
            glUniform1i(mesh.skinned, UploadJoints(*draw.renderer, m, mesh.joints) ? 1 : 0);
            glBindVertexArray(buffers.vao);
            PointInstances(kLitPass, i);
            ScissorRun(i, n);
            DrawPart(buffers, draw.part, n);
            i += n;
        }
        EndScissor();
        EndCount(kCountLit);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
    }

    // Meshes and textures whose assets are gone: free them so that a long
    // session of scene loads does not grow GPU memory.
    void DropDead() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.life && !it->second.life->alive) {
                Release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto* map : {&textures, &surfaceTextures})
            for (auto it = map->begin(); it != map->end();) {
                if (it->second.life && !it->second.life->alive) {
                    glDeleteTextures(1, &it->second.id);
                    it = map->erase(it);
                } else {
                    ++it;
                }
            }
    }
};

GLRenderer::GLRenderer(World& world)
    : m_world(&world), m_adCreatives(Assets::Of(world)), m_gpu(std::make_unique<Gpu>()) {}

GLRenderer::~GLRenderer() = default;

bool GLRenderer::Usable() const { return !m_gpu->failed; }

void GLRenderer::WaitForGpu() const {
    if (m_gpu->ready) glFinish();
}

GraphicsQuality GLRenderer::Quality() const {
    if (m_quality) return *m_quality;
    const GraphicsSettings* settings = m_world->FindService<GraphicsSettings>();
    return settings ? settings->Quality() : GraphicsQuality::High;
}

void GLRenderer::Render() {
    const auto started = std::chrono::steady_clock::now();
    Gpu& gpu = *m_gpu;
    if (gpu.failed || (!gpu.ready && !gpu.Setup())) return;
    ++gpu.frameNumber;
    RenderWorld& scene = m_world->Service<RenderWorld>();
    const Vector2 screen = Input::ScreenSize();
    const QualityPreset preset = PresetFor(Quality());
    DrawView(scene, screen, preset);
    gpu.BeginCount(Gpu::kCountOverlays);
    DrawOverlays(scene, screen);
    gpu.EndCount(Gpu::kCountOverlays);
    glUseProgram(0);
    gpu.DropDead();
    m_lastMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    gpu.ReadCounts();
}

double GLRenderer::PassFragments::Total() const {
    if (litPass < 0.0) return -1.0;
    return shadowMaps[0] + shadowMaps[1] + litPass + overlays;
}

void GLRenderer::CountFragments(bool on) {
#ifndef __EMSCRIPTEN__
    m_gpu->counting = on && epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
#else
    (void)on;
#endif
}

const GLRenderer::PassFragments& GLRenderer::LastFragments() const { return m_gpu->fragments; }

void GLRenderer::SetOcclusionCulling(bool on) { m_gpu->occlusionCulling = on; }

size_t GLRenderer::LastHidden() const { return m_gpu->hiddenInView; }

size_t GLRenderer::LastDrawn() const { return m_gpu->drawnInView; }

// The main camera's view: lights, shadow maps, the opaque scene, drawn at
// the quality's scale of the screen and stretched onto it.
void GLRenderer::DrawView(RenderWorld& scene, Vector2 screen, const QualityPreset& preset) {
    Gpu& gpu = *m_gpu;
    const Camera* camera = scene.MainCamera().TryGet();
    const Color background = camera ? camera->m_backgroundColor : Color{0, 0, 0, 1};
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glCullFace(GL_BACK);
    glClearColor(background.r, background.g, background.b, 1.0f);
    if (!camera) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const Matrix4 viewProjection = camera->ViewProjectionMatrix();
    const Frustum frustum(viewProjection);
    const Vector3 eye = camera->GetTransform().Position();
    const RenderSettings* settings = scene.Settings();
    const RenderSettings defaults;

    gpu.ChooseLights(scene, frustum, eye);
    gpu.DrawShadows(scene, preset);

    const int width = std::max(1, static_cast<int>(std::lround(screen.x * preset.renderScale)));
    const int height = std::max(1, static_cast<int>(std::lround(screen.y * preset.renderScale)));
    const bool scaled = gpu.BindTarget(width, height, screen);
    if (scaled) glViewport(0, 0, width, height);
    else glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gpu.CollectView(scene, frustum, eye);
    gpu.passTurnsFaces = Gpu::TurnsFacesOver(viewProjection);
    gpu.hiddenInView = gpu.CullHidden(viewProjection, scaled ? width : static_cast<int>(screen.x), scaled ? height : static_cast<int>(screen.y));
    gpu.drawnInView = gpu.draws.size();
    gpu.LitPass(viewProjection, eye, settings ? *settings : defaults, preset, scene.exposure);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    if (scaled) gpu.Upscale(screen);
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
}

// Pass 4, at the screen's own resolution: the HUD list, the UI's canvases
// over it, and adverts over everything of the game's own.
void GLRenderer::DrawOverlays(RenderWorld& scene, Vector2 screen) {
    DrawCanvas(scene.Hud(), screen);
    if (UiService* ui = m_world->FindService<UiService>()) {
        m_ui.Clear();
        DrawUi(*ui, m_ui, scene.exposure);
        DrawCanvas(m_ui, screen);
    }
    if (const HouseAds::Service* ads = m_world->FindService<HouseAds::Service>()) {
        m_ui.Clear();
        DrawAds(*ads, m_adCreatives, m_ui, screen);
        DrawCanvas(m_ui, screen);
    }
}

void GLRenderer::DrawCanvas(const Canvas2D& hud, Vector2 screen) {
    Gpu& gpu = *m_gpu;
    if (!hud.Empty()) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(gpu.hudProgram);
        glUniform2f(gpu.hudScreen, std::max(screen.x, 1.0f), std::max(screen.y, 1.0f));
        glUniform1i(gpu.hudTexture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(gpu.hudVao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.hudVbo);
        const auto& vertices = hud.Vertices();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Canvas2D::Vertex)), vertices.data(), GL_STREAM_DRAW);
        for (const Canvas2D::Batch& batch : hud.Batches()) {
            if (batch.life && !batch.life->alive) continue;
            glBindTexture(GL_TEXTURE_2D, gpu.TextureFor(batch.texture));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex), static_cast<GLsizei>(batch.vertexCount));
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }
}

} // namespace Engine
