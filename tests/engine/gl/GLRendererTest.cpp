// What the renderer draws, read back from an offscreen GL context: the lamp
// lights what it points at, fog swallows the far end, unlit and emissive
// surfaces show in the dark, the HUD lies on top, the lamp and a bulb cast
// shadows, pictures keep their colour and do not shimmer far away, a normal
// map turns a flat wall towards or away from a light.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/gl/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"

#include "tests/engine/gl/OffscreenGL.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace Engine;

namespace {

constexpr int kWidth = 160, kHeight = 90;

struct DarkCorridor : ::testing::Test {
    Testing::OffscreenGL gl{kWidth, kHeight};
    World world;
    Light* lamp = nullptr;
    RenderSettings* settings = nullptr;
    MeshRenderer* wall = nullptr;

    void SetUp() override {
        if (!gl.Ready()) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << gl.Why();
        Input::SetScreenSize({kWidth, kHeight});
        world.Service<GLRenderer>();
        settings = &world.CreateObject("Settings").AddComponent<RenderSettings>();
        SceneObject& camera = world.CreateObject("Camera");
        camera.SetTag("MainCamera");
        camera.GetTransform().SetPosition({0, 1.5f, 0});
        camera.AddComponent<Camera>();
        SceneObject& lampObject = world.CreateObject("Lamp", &camera.GetTransform());
        lamp = &lampObject.AddComponent<Light>();
        lamp->m_type = LightType::Spot;
        lamp->m_intensity = 12.0f;
        lamp->m_range = 12.0f;
        // A wall 3 units ahead, filling the view.
        SceneObject& wallObject = world.CreateObject("Wall");
        wallObject.GetTransform().SetPosition({0, 1.5f, 3});
        wallObject.GetTransform().SetLocalScale({20, 20, 0.1f});
        wall = &wallObject.AddComponent<MeshRenderer>();
        wall->m_color = {0.6f, 0.6f, 0.6f, 1};
    }

    std::vector<unsigned char> Frame() {
        world.Step(1.0f / 30.0f);
        return gl.Pixels();
    }
};

} // namespace

TEST_F(DarkCorridor, TheLampLightsTheWallAheadAndTheRoomIsDarkWithoutIt) {
    const auto lit = Frame();
    const double centreLit = gl.Brightness(lit, 0.4f, 0.4f, 0.6f, 0.6f);
    const double edgeLit = gl.Brightness(lit, 0.0f, 0.0f, 0.1f, 0.1f);
    lamp->SetEnabled(false);
    const auto dark = Frame();
    const double centreDark = gl.Brightness(dark, 0.4f, 0.4f, 0.6f, 0.6f);
    EXPECT_GT(centreLit, 120.0) << "the spot's centre is bright";
    EXPECT_LT(edgeLit, centreLit * 0.5) << "outside the cone only ambient light";
    EXPECT_LT(centreDark, 40.0) << "the ambient level alone leaves a horror interior dark";
}

TEST_F(DarkCorridor, FogSwallowsWhatIsFarAndPointLightsFallOffWithDistance) {
    lamp->SetEnabled(false);
    SceneObject& bulb = world.CreateObject("Bulb");
    auto& light = bulb.AddComponent<Light>();
    light.m_range = 10.0f;
    light.m_intensity = 3.0f;
    settings->m_fog = false;

    bulb.GetTransform().SetPosition({0, 1.5f, 2.0f}); // a unit from the wall
    const double near = gl.Brightness(Frame(), 0.45f, 0.45f, 0.55f, 0.55f);
    bulb.GetTransform().SetPosition({0, 1.5f, -3.0f}); // six units from it
    const double far = gl.Brightness(Frame(), 0.45f, 0.45f, 0.55f, 0.55f);
    EXPECT_GT(near, far * 1.5) << "closer is brighter";

    bulb.GetTransform().SetPosition({0, 1.5f, 2.0f});
    settings->m_fogDensity = 1.0f;
    settings->m_fog = true;
    const double fogged = gl.Brightness(Frame(), 0.45f, 0.45f, 0.55f, 0.55f);
    EXPECT_LT(fogged, near * 0.3) << "thick fog hides the wall three units away";
}

TEST_F(DarkCorridor, UnlitAndEmissiveSurfacesShowInTheDarkAndTheHudIsOnTop) {
    lamp->SetEnabled(false);
    settings->m_fog = false;
    SceneObject& sign = world.CreateObject("ExitSign");
    sign.GetTransform().SetPosition({-0.6f, 1.5f, 2.5f});
    sign.GetTransform().SetLocalScale({0.5f, 0.5f, 0.05f});
    auto& unlit = sign.AddComponent<MeshRenderer>();
    unlit.m_unlit = true;
    unlit.m_color = {0.1f, 0.9f, 0.1f, 1};
    SceneObject& ember = world.CreateObject("Ember");
    ember.GetTransform().SetPosition({0.6f, 1.5f, 2.5f});
    ember.GetTransform().SetLocalScale({0.5f, 0.5f, 0.05f});
    auto& glowing = ember.AddComponent<MeshRenderer>();
    glowing.m_color = {0.1f, 0.1f, 0.1f, 1};
    glowing.m_emission = {0.8f, 0.2f, 0.0f, 1};

    world.Service<RenderWorld>().Hud().FillRect({0, 0, kWidth * 0.1f, kHeight * 0.1f}, {1, 1, 1, 1});
    const auto pixels = Frame();
    auto at = [&](Vector2 screen) {
        const size_t i = (static_cast<size_t>(screen.y) * kWidth + static_cast<size_t>(screen.x)) * 3;
        return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    const Camera& camera = *Camera::Main();
    const auto green = at(Vector2(camera.WorldToScreenPoint(sign.GetTransform().Position())));
    EXPECT_GT(green[1], 150);
    EXPECT_LT(green[0], 120);
    const auto orange = at(Vector2(camera.WorldToScreenPoint(ember.GetTransform().Position())));
    EXPECT_GT(orange[0], 150);
    EXPECT_GT(orange[0], orange[2] + 100);
    const auto hud = at({kWidth * 0.05f, kHeight * 0.05f});
    EXPECT_EQ(hud[0], 255) << "the HUD rectangle covers the 3D view";
}

TEST_F(DarkCorridor, ThePostBetweenTheLampAndTheWallCastsItsShadowAndALightWithoutShadowsCastsNone) {
    settings->m_fog = false;
    // The lamp a unit to the right of the eye, aimed at the wall straight
    // ahead; a post halfway throws its shadow onto the middle of the view,
    // where the eye sees the wall past the post's side.
    lamp->GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    lamp->GetTransform().SetLocalEulerAngles({0.0f, std::atan2(-1.0f, 3.0f) * Math::Rad2Deg, 0.0f});
    SceneObject& post = world.CreateObject("Post");
    post.GetTransform().SetPosition({0.5f, 1.5f, 1.5f});
    post.GetTransform().SetLocalScale({0.2f, 4.0f, 0.2f});
    post.AddComponent<MeshRenderer>();

    const auto shadowed = Frame();
    lamp->m_shadows = false;
    const auto plain = Frame();
    const double behind = gl.Brightness(shadowed, 0.485f, 0.4f, 0.515f, 0.6f);
    const double behindPlain = gl.Brightness(plain, 0.485f, 0.4f, 0.515f, 0.6f);
    const double beside = gl.Brightness(shadowed, 0.40f, 0.4f, 0.44f, 0.6f);
    EXPECT_GT(behindPlain, 80.0) << "without shadows the lamp lights the wall behind the post";
    EXPECT_LT(behind, behindPlain * 0.5) << "the post's shadow darkens the wall";
    EXPECT_NEAR(beside, gl.Brightness(plain, 0.40f, 0.4f, 0.44f, 0.6f), 6.0) << "beside the shadow the wall is lit alike";
    EXPECT_GT(beside, behind * 2.0);
}

TEST_F(DarkCorridor, ABulbShadowsWhatHangsBelowIt) {
    lamp->SetEnabled(false);
    settings->m_fog = false;
    // A bulb a unit from the wall, high up; a box under it casts its shadow
    // down onto the wall below the middle of the view.
    SceneObject& bulb = world.CreateObject("Bulb");
    bulb.GetTransform().SetPosition({0.0f, 3.0f, 2.0f});
    auto& light = bulb.AddComponent<Light>();
    light.m_intensity = 6.0f;
    SceneObject& box = world.CreateObject("Box");
    box.GetTransform().SetPosition({0.0f, 2.0f, 2.5f});
    box.GetTransform().SetLocalScale({0.4f, 0.1f, 0.3f});
    box.AddComponent<MeshRenderer>();

    const auto shadowed = Frame();
    light.m_shadows = false;
    const auto plain = Frame();
    // The wall 1 unit below the eye's height (y = 0.5 here) lies at a third of the height.
    const double below = gl.Brightness(shadowed, 0.45f, 0.33f, 0.55f, 0.38f);
    const double belowPlain = gl.Brightness(plain, 0.45f, 0.33f, 0.55f, 0.38f);
    EXPECT_GT(belowPlain, 40.0) << "without shadows the bulb lights the wall under the box";
    EXPECT_LT(below, belowPlain * 0.5) << "the box's shadow darkens it";
    EXPECT_NEAR(gl.Brightness(shadowed, 0.15f, 0.33f, 0.25f, 0.38f), gl.Brightness(plain, 0.15f, 0.33f, 0.25f, 0.38f), 6.0)
        << "to the side of the box the bulb lights the wall alike";
}

TEST_F(DarkCorridor, PicturesKeepTheirColourAndFarDetailBlendsInsteadOfShimmering) {
    lamp->SetEnabled(false);
    settings->m_fog = false;
    wall->m_unlit = true;
    wall->m_color = {1, 1, 1, 1};

    // A picture's mid grey is the grey the artist painted, not a lighter one.
    const auto grey = Texture::Solid(2, 2, 128, 128, 128);
    wall->m_texture = Ref<Texture>(grey.get());
    EXPECT_NEAR(gl.Brightness(Frame(), 0.4f, 0.4f, 0.6f, 0.6f), 128.0, 6.0);

    // Black and white texels, several to a pixel: the smaller copies of the
    // picture give an even grey where the full one would give noise.
    auto checker = std::make_shared<Texture>();
    checker->width = checker->height = 64;
    checker->rgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            uint8_t* p = &checker->rgba[static_cast<size_t>(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    Material fine;
    fine.m_unlit = true;
    fine.m_texture = Ref<Texture>(checker.get());
    fine.m_tiling = {40.0f, 40.0f};
    wall->SetMaterial(Ref<Material>(&fine));
    const auto pixels = Frame();
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (int y = kHeight * 4 / 10; y < kHeight * 6 / 10; ++y)
        for (int x = kWidth * 4 / 10; x < kWidth * 6 / 10; ++x, ++n) {
            const double v = pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3];
            sum += v;
            squares += v * v;
        }
    const double mean = sum / n, spread = std::sqrt(std::max(squares / n - mean * mean, 0.0));
    EXPECT_GT(mean, 80.0);
    EXPECT_LT(mean, 230.0);
    EXPECT_LT(spread, 12.0) << "an even grey, not black and white speckle";
}

TEST_F(DarkCorridor, ANormalMapTurnsAFlatWallTowardsOrAwayFromTheLight) {
    lamp->SetEnabled(false);
    settings->m_fog = false;
    wall->SetEnabled(false);
    // A quad facing the eye 3 units ahead, its tangent along +x.
    auto quad = std::make_shared<Mesh>();
    quad->vertices = {{-3, -2, 0}, {3, -2, 0}, {3, 2, 0}, {-3, 2, 0}};
    quad->normals.assign(4, {0, 0, -1});
    quad->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad->tangents.assign(4, {1, 0, 0, 1});
    quad->indices = {0, 2, 1, 0, 3, 2}; // wound to face the eye, as its normals do: back faces are culled
    SceneObject& panel = world.CreateObject("Panel");
    panel.GetTransform().SetPosition({0, 1.5f, 3});
    auto& renderer = panel.AddComponent<MeshRenderer>();
    renderer.m_mesh = Ref<Mesh>(quad.get());
    SceneObject& bulb = world.CreateObject("Bulb");
    auto& light = bulb.AddComponent<Light>();
    light.m_intensity = 4.0f;
    light.m_shadows = false;

    // Read from a PNG as any picture is (not marked linear): a normal map
    // holds directions, never colours, whatever the file says.
    auto flat = Texture::Solid(2, 2, 128, 128, 255);
    auto leaning = Texture::Solid(2, 2, 218, 128, 218); // (0.71, 0, 0.71): leans to +x
    Material material;
    renderer.SetMaterial(Ref<Material>(&material));
    auto centre = [&](Texture& map, float lightX) {
        material.m_normalMap = Ref<Texture>(&map);
        bulb.GetTransform().SetPosition({lightX, 1.5f, 2.0f});
        return gl.Brightness(Frame(), 0.45f, 0.4f, 0.55f, 0.6f);
    };
    const double flatRight = centre(*flat, 2.0f), flatLeft = centre(*flat, -2.0f);
    const double leaningRight = centre(*leaning, 2.0f), leaningLeft = centre(*leaning, -2.0f);
    EXPECT_GT(flatRight, 40.0) << "a flat map lights as the mesh's own normals do";
    EXPECT_NEAR(flatRight, flatLeft, 4.0) << "a flat map lights alike from either side";
    EXPECT_GT(leaningRight, flatRight * 1.2) << "leaning towards the light catches more of it";
    EXPECT_LT(leaningLeft, flatLeft * 0.5) << "leaning away from the light leaves it dark";

    // Halves with and without a flat map in one frame, lit alike from
    // between them: the two kinds of surface are drawn by their own shader,
    // and each must be lit as the other.
    panel.GetTransform().SetLocalScale({0.5f, 1, 1});
    panel.GetTransform().SetPosition({-1.5f, 1.5f, 3});
    SceneObject& plain = world.CreateObject("Plain");
    plain.GetTransform().SetPosition({1.5f, 1.5f, 3});
    plain.GetTransform().SetLocalScale({0.5f, 1, 1});
    auto& plainRenderer = plain.AddComponent<MeshRenderer>();
    plainRenderer.m_mesh = Ref<Mesh>(quad.get());
    material.m_normalMap = Ref<Texture>(flat.get());
    bulb.GetTransform().SetPosition({0, 1.5f, 2.0f});
    const auto halves = Frame();
    const double mapped = gl.Brightness(halves, 0.3f, 0.4f, 0.45f, 0.6f), unmapped = gl.Brightness(halves, 0.55f, 0.4f, 0.7f, 0.6f);
    EXPECT_GT(unmapped, 20.0) << "the half without a map is lit";
    EXPECT_NEAR(mapped, unmapped, 4.0) << "a flat map lights as no map does";
}

namespace {

// A flat face of four corners with its normal, wound to face the way the
// normal points (back faces are culled).
void AddFace(Mesh& mesh, std::array<Vector3, 4> corners, Vector3 normal) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    for (const Vector3& c : corners) {
        mesh.vertices.push_back(c);
        mesh.normals.push_back(normal);
        mesh.uvs.push_back({c.x + c.z, c.y});
    }
    const bool along = glm::dot(glm::cross(corners[1] - corners[0], corners[2] - corners[0]), normal) > 0.0f;
    if (along) mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else mesh.indices.insert(mesh.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// A room from x -3..3, y 0..3, z -1..7, seen from inside, with a doorway in
// its far wall: one mesh, or each face on its own.
std::vector<std::shared_ptr<Mesh>> Room(bool whole) {
    std::vector<std::array<Vector3, 4>> faces = {
        {Vector3(-3, 0, -1), Vector3(3, 0, -1), Vector3(3, 0, 7), Vector3(-3, 0, 7)},     // floor
        {Vector3(-3, 3, -1), Vector3(3, 3, -1), Vector3(3, 3, 7), Vector3(-3, 3, 7)},     // ceiling
        {Vector3(-3, 0, -1), Vector3(-3, 3, -1), Vector3(-3, 3, 7), Vector3(-3, 0, 7)},   // west
        {Vector3(3, 0, -1), Vector3(3, 3, -1), Vector3(3, 3, 7), Vector3(3, 0, 7)},       // east
        {Vector3(-3, 0, -1), Vector3(3, 0, -1), Vector3(3, 3, -1), Vector3(-3, 3, -1)},   // behind the eye
        {Vector3(-3, 0, 7), Vector3(-0.5f, 0, 7), Vector3(-0.5f, 3, 7), Vector3(-3, 3, 7)}, // far, left of the door
        {Vector3(0.5f, 0, 7), Vector3(3, 0, 7), Vector3(3, 3, 7), Vector3(0.5f, 3, 7)},     // far, right of it
        {Vector3(-0.5f, 2.2f, 7), Vector3(0.5f, 2.2f, 7), Vector3(0.5f, 3, 7), Vector3(-0.5f, 3, 7)}, // over it
    };
    const std::vector<Vector3> normals = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (size_t i = 0; i < faces.size(); ++i) {
        if (meshes.empty() || !whole) meshes.push_back(std::make_shared<Mesh>());
        AddFace(*meshes.back(), faces[i], normals[i]);
    }
    return meshes;
}

} // namespace

// A big room mesh is drawn face by face, each face culled, scissored and lit
// on its own: the picture must be the one its faces make as separate meshes.
TEST_F(DarkCorridor, ARoomInOneMeshLooksAsItsFacesDoApart) {
    wall->SetEnabled(false);
    SceneObject& table = world.CreateObject("Table");
    table.GetTransform().SetPosition({0.8f, 0.4f, 3.5f});
    table.GetTransform().SetLocalScale({1.2f, 0.8f, 0.8f});
    table.AddComponent<MeshRenderer>().m_color = {0.5f, 0.3f, 0.2f, 1};
    // More bulbs than one draw takes, in the room's corners and beyond its
    // door, so that which lights reach which face matters.
    const std::vector<Vector3> bulbs = {{-2.5f, 2.5f, 0}, {2.5f, 2.5f, 6}, {-2.5f, 0.5f, 6.5f}, {2.5f, 0.5f, 0.5f}, {0, 1.5f, 9}};
    for (const Vector3& at : bulbs) {
        auto& light = world.CreateObject("Bulb").AddComponent<Light>();
        light.GetTransform().SetPosition(at);
        light.m_range = 4.0f;
        light.m_intensity = 3.0f;
        light.m_shadows = false;
    }
    Material plaster;
    plaster.m_color = {0.7f, 0.7f, 0.65f, 1};
    auto picture = [&](bool whole, size_t& drawn) {
        const auto meshes = Room(whole);
        std::vector<SceneObject*> objects;
        for (const auto& mesh : meshes) {
            SceneObject& face = world.CreateObject("Face");
            auto& renderer = face.AddComponent<MeshRenderer>();
            renderer.m_mesh = Ref<Mesh>(mesh.get());
            renderer.SetMaterial(Ref<Material>(&plaster));
            objects.push_back(&face);
        }
        const auto pixels = Frame();
        drawn = world.Service<GLRenderer>().LastDrawn();
        for (SceneObject* o : objects) world.Destroy(*o);
        world.Step(1.0f / 30.0f);
        return pixels;
    };
    size_t drawnWhole = 0, drawnApart = 0;
    const auto whole = picture(true, drawnWhole);
    const auto apart = picture(false, drawnApart);
    // In view: floor, ceiling, two side walls and the far wall, whose three
    // pieces share a plane, and the table.
    EXPECT_EQ(drawnWhole, 6u) << "the room's faces are drawn one by one";
    EXPECT_EQ(drawnApart, 8u);
    ASSERT_EQ(whole.size(), apart.size());
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != apart[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(gl.Brightness(whole, 0.0f, 0.0f, 1.0f, 1.0f), 10.0) << "the room is lit";
}
