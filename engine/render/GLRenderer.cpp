/*
 * Draws a frame with OpenGL 3.3 core or GLES 3.0: the main camera's scene first, then the flat
 * lists over it in the order HUD, UI, adverts. The first Render() builds the shaders and shared
 * objects, so a GL context must be current by then; meshes and textures are uploaded when first
 * drawn. Uploads are cached by asset address, and the asset's life token tells a new asset from an
 * old one at the same address. A frame ends by freeing the uploads of dead assets.
 */
#include "engine/render/GLRenderer.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/UiDrawing.h"
#include "engine/ui/UiService.h"
#include "engine/render/AdsDrawing.h"
#include "engine/services/HouseAds.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

namespace {

// The mesh fragment shader spells this 8 out in its array sizes and its loop, so the two must
// change together.
constexpr int kMaxLights = 8;
// Position, normal, uv, four joints, four weights, tangent.
constexpr int kVertexFloats = 20;

// Shared by GL 3.3 core and GLES 3.0: only the first line differs.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aTangent;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform int uSkinned;
// Three rows per joint, 64 joints: 192 of the 256 vectors GL 3.3 and GLES 3.0 both promise.
uniform vec4 uJoints[192];
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTangent;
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
    vec4 world = uModel * local;
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * normal;
    vTangent = vec4(mat3(uModel) * tangent, aTangent.w);
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// Light is summed in linear space and encoded by the 1/2.2 power at the end. Falloff is 1 / (1 +
// d²) times a window that reaches zero at the light's range, so no edge shows there: at distance 2
// with range 4, x is 0.5, the window 0.9375 and the falloff 0.879 / 5 = 0.176. A spot fades in
// over the first quarter of the way from its edge cosine to 1. Unlit surfaces skip the lights but
// still take emission and fog.
constexpr const char* kMeshFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTangent;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform sampler2D uNormalMap;
uniform int uHasNormalMap;
uniform vec3 uEmission;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uLightCount;
uniform vec4 uLightPositionRange[8];  // xyz position, w range
uniform vec4 uLightColorKind[8];      // rgb colour x intensity, w 0 point / 1 spot
uniform vec4 uLightDirectionCone[8];  // xyz spot direction, w cos of the half angle
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    vec3 color = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (uHasNormalMap == 1) {
            vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
            vec3 b = cross(n, t) * (vTangent.w < 0.0 ? -1.0 : 1.0);
            vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
            n = normalize(t * m.x + b * m.y + n * m.z);
        }
        vec3 toEye = uCameraPosition - vWorldPosition;
        if (dot(n, toEye) < 0.0) n = -n; // both faces of planes and open meshes
        vec3 light = uAmbient;
        for (int i = 0; i < 8; ++i) {
            if (i >= uLightCount) break;
            vec3 toLight = uLightPositionRange[i].xyz - vWorldPosition;
            float d = length(toLight);
            vec3 l = toLight / max(d, 1e-4);
            float x = d / max(uLightPositionRange[i].w, 1e-4);
            float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
            float falloff = window * window / (1.0 + d * d);
            if (uLightColorKind[i].w > 0.5) {
                float cosOuter = uLightDirectionCone[i].w;
                float cosInner = mix(cosOuter, 1.0, 0.25);
                falloff *= smoothstep(cosOuter, cosInner, dot(-l, uLightDirectionCone[i].xyz));
            }
            light += uLightColorKind[i].rgb * max(dot(n, l), 0.0) * falloff;
        }
        color *= light;
    }
    color += uEmission;
    if (uFog == 1) {
        float d = length(uCameraPosition - vWorldPosition) * uFogDensity;
        color = mix(uFogColor, color, clamp(exp(-d * d), 0.0, 1.0));
    }
    fragColor = vec4(pow(max(color, vec3(0.0)), vec3(1.0 / 2.2)), base.a);
}
)";

// Pixels become clip coordinates: x = 200 on a screen 800 wide gives -0.5. Both count y upwards,
// so nothing is flipped.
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

// Font atlases are white with coverage in alpha, so the product is the text colour at the glyph's
// coverage; untextured batches sample the white pixel and keep their own colour.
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

// Asks about the current context, so one must be current.
bool IsGles() { return !epoxy_is_desktop_gl(); }

GLuint Compile(GLenum kind, const char* body, std::string& error) {
    // GLSL wants #version before anything else, so the bodies leave it out and get it here. GLES
    // fragment shaders have no default precision for floats and need the second line.
    const std::string source = std::string(IsGles() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") + body;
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

// Returns 0 with the log in `error` when a stage or the link fails, leaving no shader or program
// behind.
GLuint Link(const char* vertex, const char* fragment, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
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

} // namespace

// Owns the GL objects and the caches that lead from assets to them. While `ready` and `failed` are
// both false, Setup() has not run; `failed` is never cleared, so broken shaders are not rebuilt
// every frame.
struct GLRenderer::Gpu {
    struct MeshBuffers {
        std::shared_ptr<LifeToken> life; // the mesh's; a different token at the same address is a new mesh
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        // Whether the mesh brought its own tangents. The filler used otherwise cannot orient a
        // normal map, so Render() then leaves the map out.
        bool tangents = false;
    };
    struct TextureObject {
        std::shared_ptr<LifeToken> life;
        GLuint id = 0;
    };

    bool ready = false;
    bool failed = false;
    GLuint meshProgram = 0, hudProgram = 0;
    GLuint white = 0;
    GLuint hudVao = 0, hudVbo = 0;
    std::unordered_map<const Mesh*, MeshBuffers> meshes;
    std::unordered_map<const Texture*, TextureObject> textures;
    // Uploads decoded from sRGB, for colour pictures on surfaces. One picture can be here and in
    // `textures` at once, when the HUD draws it too.
    std::unordered_map<const Texture*, TextureObject> surfaceTextures;
    struct {
        // Setup() fills these by position, so the order here must match its list of names.
        GLint model, viewProjection, normalMatrix, color, texture, emission, unlit, ambient, cameraPosition, fog,
            fogColor, fogDensity, lightCount, lightPositionRange, lightColorKind, lightDirectionCone, skinned, joints,
            normalMap, hasNormalMap;
    } mesh{};
    std::vector<Matrix4> jointMatrices; // kept: no allocation per frame
    std::vector<Vector4> jointRows;
    GLint hudScreen = -1, hudTexture = -1;

    ~Gpu() {
        // Without a finished Setup() no mesh or texture was uploaded. Otherwise the context that
        // made the objects must still be current here.
        if (!ready) return;
        for (auto& [_, m] : meshes) Release(m);
        for (auto& [_, t] : textures) glDeleteTextures(1, &t.id);
        for (auto& [_, t] : surfaceTextures) glDeleteTextures(1, &t.id);
        glDeleteTextures(1, &white);
        glDeleteBuffers(1, &hudVbo);
        glDeleteVertexArrays(1, &hudVao);
        glDeleteProgram(meshProgram);
        glDeleteProgram(hudProgram);
    }

    static void Release(MeshBuffers& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        glDeleteVertexArrays(1, &m.vao);
        // Emptying the entry lets BuffersFor() fill the same slot again, as a vao of 0 means "not
        // uploaded".
        m = MeshBuffers{};
    }

    bool Setup() {
        std::string error;
        meshProgram = Link(kMeshVertex, kMeshFragment, error);
        // Linked only after the first program worked, so `error` still holds the first failure.
        if (meshProgram) hudProgram = Link(kHudVertex, kHudFragment, error);
        if (!meshProgram || !hudProgram) {
            Log::Error("the renderer cannot build its shaders: " + error);
            failed = true;
            return false;
        }
        auto at = [this](const char* name) { return glGetUniformLocation(meshProgram, name); };
        mesh = {at("uModel"), at("uViewProjection"), at("uNormalMatrix"), at("uColor"), at("uTexture"),
                at("uEmission"), at("uUnlit"), at("uAmbient"), at("uCameraPosition"), at("uFog"), at("uFogColor"),
                at("uFogDensity"), at("uLightCount"), at("uLightPositionRange"), at("uLightColorKind"),
                at("uLightDirectionCone"), at("uSkinned"), at("uJoints"), at("uNormalMap"), at("uHasNormalMap")};
        hudScreen = glGetUniformLocation(hudProgram, "uScreen");
        hudTexture = glGetUniformLocation(hudProgram, "uTexture");

        const uint8_t pixel[4] = {255, 255, 255, 255};
        // White leaves a colour unchanged when multiplied, so untextured surfaces and plain
        // rectangles need no shader of their own.
        white = Upload(1, 1, pixel);

        glGenVertexArrays(1, &hudVao);
        glGenBuffers(1, &hudVbo);
        glBindVertexArray(hudVao);
        // Must be bound before the attribute pointers are set: each pointer remembers the buffer
        // bound at that moment. After this, DrawCanvas() only binds the vertex array and refills
        // the buffer.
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

    // `srgb`: the pixels are colours as seen, turned linear by the sampler
    // so that lighting adds light, not screen values.
    static GLuint Upload(int width, int height, const uint8_t* rgba, bool srgb = false) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // The minifying filter below reads the smaller levels; without them the texture would be
        // incomplete and could not be sampled properly.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return id;
    }

    // Surfaces read colour pictures as sRGB; the HUD draws pixels as they are.
    GLuint TextureFor(const Texture* texture, bool surface = false) {
        // Missing or short pictures draw as plain white. A 4x4 picture needs 64 bytes, and an
        // upload from fewer would read past the end of the vector.
        if (!texture || texture->width <= 0 || texture->height <= 0 ||
            texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
            return white;
        // Pictures marked linear hold values, not colours, so decoding would alter them; they
        // share the HUD's cache.
        const bool srgb = surface && !texture->linear;
        TextureObject& t = (srgb ? surfaceTextures : textures)[texture];
        // Another asset now lives at this address, so the old upload goes. Pixels changed under
        // the same token are not uploaded again.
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

    // Uploads the mesh on its first draw and returns the cached buffers afterwards. Each optional
    // vertex array must be empty or as long as `vertices`, since all are read by the same index.
    const MeshBuffers& BuffersFor(const Mesh& m) {
        MeshBuffers& b = meshes[&m];
        if (b.vao && b.life != m.Life()) Release(b);
        if (b.vao) return b;
        b.life = m.Life();
        // Computed normals live only until they are copied into the buffer; the mesh itself is not
        // changed.
        const std::vector<Vector3> computed = m.normals.empty() ? ComputeNormals(m) : std::vector<Vector3>{};
        const std::vector<Vector3>& normals = m.normals.empty() ? computed : m.normals;
        std::vector<float> interleaved;
        interleaved.reserve(m.vertices.size() * kVertexFloats);
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            const Vector3 p = m.vertices[i], n = normals[i];
            const Vector2 uv = m.uvs.empty() ? Vector2(0.0f) : m.uvs[i];
            const Vector4 j = m.joints.empty() ? Vector4(0.0f) : Vector4(m.joints[i]);
            // Missing attributes get neutral values, here full weight on the first joint, so that
            // one layout of 20 floats serves every mesh.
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
        // The vertex array records this binding, so it has to be made while b.vao is bound;
        // drawing then needs only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = kVertexFloats * sizeof(float);
        // Floats per attribute, in the order of the shader's locations. They add up to
        // kVertexFloats and start at 0, 3, 6, 8, 12 and 16.
        const int sizes[] = {3, 3, 2, 4, 4, 4};
        size_t offset = 0;
        for (GLuint a = 0; a < 6; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
            offset += static_cast<size_t>(sizes[a]);
        }
        b.tangents = !m.tangents.empty();
        // Unbound so that later buffer calls cannot alter this mesh's array. The caller must bind
        // b.vao itself before drawing.
        glBindVertexArray(0);
        b.indexCount = static_cast<GLsizei>(m.indices.size());
        return b;
    }

    // Meshes and textures whose assets are gone: free them so that a long
    // session of scene loads does not grow GPU memory.
    void DropDead() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            // The shared token outlives its asset and can still be asked; the map's key may point
            // at freed memory by now and is not followed.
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
                    // erase() returns the next entry, as the erased iterator can no longer be
                    // advanced.
                    it = map->erase(it);
                } else {
                    ++it;
                }
            }
    }
};

// Makes no GL calls, so the renderer can be built before there is a context.
GLRenderer::GLRenderer(World& world) : m_world(&world), m_gpu(std::make_unique<Gpu>()) {}

// Defined here because destroying the Gpu needs its full type.
GLRenderer::~GLRenderer() = default;

// Also true before the first Render(), when the shaders have not been tried.
bool GLRenderer::Usable() const { return !m_gpu->failed; }

void GLRenderer::Render() {
    const auto started = std::chrono::steady_clock::now();
    Gpu& gpu = *m_gpu;
    // Setup runs once, on the first frame. After a failure each call returns here and draws
    // nothing.
    if (gpu.failed || (!gpu.ready && !gpu.Setup())) return;
    RenderWorld& scene = m_world->Service<RenderWorld>();

    const Vector2 screen = Input::ScreenSize();
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    // DrawCanvas() turns the depth test off, so the state for solid meshes is set afresh each
    // frame.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Clearing obeys the depth mask, so writing must be on before glClear.
    glDepthMask(GL_TRUE);
    // Planes and open meshes are seen from both sides; the shader turns their normals.
    glDisable(GL_CULL_FACE);

    // Without a main camera the screen is cleared to black and the flat lists are still drawn.
    const Camera* camera = scene.MainCamera().TryGet();
    const Color background = camera ? camera->m_backgroundColor : Color{0, 0, 0, 1};
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        const Matrix4 viewProjection = camera->ViewProjectionMatrix();
        const Frustum frustum(viewProjection);
        const Vector3 eye = camera->GetTransform().Position();
        const RenderSettings* settings = scene.Settings();
        // Stands in when the scene has no settings, so the uniforms below are set either way.
        const RenderSettings defaults;
        const RenderSettings& s = settings ? *settings : defaults;

        glUseProgram(gpu.meshProgram);
        glUniformMatrix4fv(gpu.mesh.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(gpu.mesh.cameraPosition, 1, glm::value_ptr(eye));
        glUniform3fv(gpu.mesh.ambient, 1, glm::value_ptr(Rgb(s.m_ambientLight)));
        glUniform1i(gpu.mesh.fog, s.m_fog ? 1 : 0);
        glUniform3fv(gpu.mesh.fogColor, 1, glm::value_ptr(Rgb(s.m_fogColor)));
        glUniform1f(gpu.mesh.fogDensity, s.m_fogDensity);
        glUniform1i(gpu.mesh.texture, 0);
        glUniform1i(gpu.mesh.normalMap, 1);
        glActiveTexture(GL_TEXTURE0);

        // The lights nearest the eye that can reach into the view.
        std::vector<const Light*> lights;
        for (const Light* light : scene.Lights()) {
            const Vector3 p = light->GetTransform().Position();
            const float r = std::max(light->m_range, 0.0f);
            // Tests the box around the light's reach, not its position: a lamp behind the camera
            // with a long range may still light what is in view.
            if (light->m_intensity <= 0.0f || !frustum.Intersects({p - Vector3(r), p + Vector3(r)})) continue;
            lights.push_back(light);
        }
        // Sorted before the cut below, so the lights dropped beyond kMaxLights are the farthest
        // from the eye.
        std::sort(lights.begin(), lights.end(), [&](const Light* a, const Light* b) {
            return Math::Distance(a->GetTransform().Position(), eye) < Math::Distance(b->GetTransform().Position(), eye);
        });
        if (lights.size() > kMaxLights) lights.resize(kMaxLights);
        Vector4 positionRange[kMaxLights], colorKind[kMaxLights], directionCone[kMaxLights];
        for (size_t i = 0; i < lights.size(); ++i) {
            const Light& l = *lights[i];
            const Transform& t = l.GetTransform();
            positionRange[i] = Vector4(t.Position(), std::max(l.m_range, 1e-3f));
            colorKind[i] = Vector4(Rgb(l.m_color) * l.m_intensity, l.m_type == LightType::Spot ? 1.0f : 0.0f);
            // The field is the whole cone and the shader compares with the half angle: 60 degrees
            // gives cos 30 = 0.866.
            const float half = std::clamp(l.m_spotAngle, 1.0f, 179.0f) * 0.5f * Math::Deg2Rad;
            directionCone[i] = Vector4(t.Forward(), std::cos(half));
        }
        const auto count = static_cast<GLsizei>(lights.size());
        glUniform1i(gpu.mesh.lightCount, count);
        // With no lights the arrays are unset and are not sent; the shader's loop stops at a count
        // of 0.
        if (count > 0) {
            glUniform4fv(gpu.mesh.lightPositionRange, count, glm::value_ptr(positionRange[0]));
            glUniform4fv(gpu.mesh.lightColorKind, count, glm::value_ptr(colorKind[0]));
            glUniform4fv(gpu.mesh.lightDirectionCone, count, glm::value_ptr(directionCone[0]));
        }

        for (const Renderer* renderer : scene.Renderers()) {
            const Mesh& mesh = renderer->DrawnMesh();
            if (mesh.indices.empty()) continue;
            const Matrix4 model = renderer->GetTransform().LocalToWorldMatrix();
            // Cached on the renderer until its transform chain or mesh changes.
            if (!frustum.Intersects(renderer->WorldBounds())) continue;
            const SurfaceLook look = renderer->Look();
            // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2,
            // 1, 1) must halve their x, not double it.
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix4fv(gpu.mesh.model, 1, GL_FALSE, glm::value_ptr(model));
            glUniformMatrix3fv(gpu.mesh.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            glUniform4f(gpu.mesh.color, look.color.r, look.color.g, look.color.b, look.color.a);
            glUniform3f(gpu.mesh.emission, look.emission.r, look.emission.g, look.emission.b);
            glUniform1i(gpu.mesh.unlit, look.unlit ? 1 : 0);
            // Called before the vertex array is bound for drawing, because an upload ends with
            // none bound.
            const Gpu::MeshBuffers& buffers = gpu.BuffersFor(mesh);
            const bool normalMap = look.normalMap && buffers.tangents;
            glUniform1i(gpu.mesh.hasNormalMap, normalMap ? 1 : 0);
            if (normalMap) {
                // The unit is chosen before TextureFor() runs, since a first upload binds to the
                // active unit. Going back to unit 0 afterwards puts the colour texture in its own
                // place.
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, gpu.TextureFor(look.normalMap, true));
                glActiveTexture(GL_TEXTURE0);
            }
            glBindTexture(GL_TEXTURE_2D, gpu.TextureFor(look.texture, true));
            bool skinned = false;
            if (renderer->IsPosed()) {
                // The cast relies on IsPosed() being true only for skinned renderers.
                static_cast<const SkinnedMeshRenderer*>(renderer)->JointMatrices(gpu.jointMatrices);
                // Joint matrices mean nothing to a mesh without joint indices; it is then drawn
                // with its model matrix alone.
                skinned = !gpu.jointMatrices.empty() && !mesh.joints.empty();
                if (skinned) {
                    gpu.jointRows.resize(gpu.jointMatrices.size() * 3);
                    for (size_t j = 0; j < gpu.jointMatrices.size(); ++j) {
                        // glm indexes columns, so the transpose makes rows[r] the matrix's row r.
                        // The last row is 0 0 0 1 and is rebuilt in the shader, so two joints send
                        // 6 vectors instead of 8.
                        const glm::mat4 rows = glm::transpose(gpu.jointMatrices[j]);
                        for (int r = 0; r < 3; ++r) gpu.jointRows[j * 3 + static_cast<size_t>(r)] = rows[r];
                    }
                    glUniform4fv(gpu.mesh.joints, static_cast<GLsizei>(gpu.jointRows.size()), glm::value_ptr(gpu.jointRows[0]));
                }
            }
            // Set for every mesh, because a uniform keeps its value and a rigid mesh after a
            // skinned one would still be bent.
            glUniform1i(gpu.mesh.skinned, skinned ? 1 : 0);
            glBindVertexArray(buffers.vao);
            glDrawElements(GL_TRIANGLES, buffers.indexCount, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
    }

    // The HUD list, then the UI's canvases over it.
    DrawCanvas(scene.Hud(), screen);
    if (UiService* ui = m_world->FindService<UiService>()) {
        // One list serves the UI and then the adverts. That works because DrawCanvas() hands the
        // vertices to GL before it returns.
        m_ui.Clear();
        DrawUi(*ui, m_ui);
        DrawCanvas(m_ui, screen);
    }
    // Adverts cover everything of the game's own.
    if (const HouseAds::Service* ads = m_world->FindService<HouseAds::Service>()) {
        m_ui.Clear();
        DrawAds(*ads, m_ui, screen);
        DrawCanvas(m_ui, screen);
    }
    glUseProgram(0);
    // Comes after the last draw, so nothing this frame still needs is deleted.
    gpu.DropDead();
    // Time spent issuing the frame on the CPU; GL may still be working on it.
    m_lastMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// Draws one list over what is on screen and needs a finished Setup(). An empty list changes no
// state.
void GLRenderer::DrawCanvas(const Canvas2D& hud, Vector2 screen) {
    Gpu& gpu = *m_gpu;
    if (!hud.Empty()) {
        // Without the depth test, later batches cover earlier ones, which is the order the list
        // promises.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(gpu.hudProgram);
        // Keeps the shader from dividing by zero when the window has no size.
        glUniform2f(gpu.hudScreen, std::max(screen.x, 1.0f), std::max(screen.y, 1.0f));
        glUniform1i(gpu.hudTexture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(gpu.hudVao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.hudVbo);
        const auto& vertices = hud.Vertices();
        // Each call replaces the buffer's whole contents. Draws already issued from it keep the
        // old data, so several lists in a frame can share it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Canvas2D::Vertex)), vertices.data(), GL_STREAM_DRAW);
        for (const Canvas2D::Batch& batch : hud.Batches()) {
            // Checked before TextureFor(), which would read through the pointer to a texture that
            // is gone. Batches without a texture may have no token and go on.
            if (batch.life && !batch.life->alive) continue;
            glBindTexture(GL_TEXTURE_2D, gpu.TextureFor(batch.texture));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex), static_cast<GLsizei>(batch.vertexCount));
        }
        glBindVertexArray(0);
        // Blending goes off again, so the next list or frame starts from the plain state.
        glDisable(GL_BLEND);
    }
}

} // namespace Engine
