// What the occlusion buffer may call hidden: only what occluders nearer than
// it cover completely. Gaps, edges, the near plane and faces the pass culls
// must all leave a box visible; a wall made of two triangles, or reaching
// behind the eye, must still hide what is behind it.
#include "engine/assets/Mesh.h"
#include "engine/render/OcclusionBuffer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr int kWidth = 320, kHeight = 180;

// A rectangle in the plane z = `z` from (x0, y0) to (x1, y1) as two
// triangles, counter-clockwise seen from +z (from the eye at the origin
// looking down -z when z < 0).
void AddQuad(Mesh& mesh, float x0, float y0, float x1, float y1, float z) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A rectangle in the plane x = `x` from (z0, y0) to (z1, y1), facing +x.
void AddSideQuad(Mesh& mesh, float x, float z0, float y0, float z1, float y1) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {{x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}});
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The rectangles below are a little lopsided: a diagonal through the middle
// of the view would run exactly through pixel centres, which the buffer
// leaves open (a pixel on an edge between triangles is neither's for sure),
// and so it would hide less than the cases mean to show.
Bounds Box(Vector3 centre, Vector3 half) { return {centre - half, centre + half}; }

} // namespace

TEST(OcclusionBuffer, HidesOnlyWhatNearerOccludersCoverCompletely) {
    // The eye at the origin looking down -z, right-handed as a light's view is.
    const Matrix4 viewProjection = glm::perspective(glm::radians(60.0f), float(kWidth) / kHeight, 0.05f, 100.0f) *
                                   glm::lookAt(Vector3(0.0f), Vector3(0, 0, -1), Vector3(0, 1, 0));
    Mesh wall; // wide, at 5 units
    AddQuad(wall, -20, -19, 21, 20, -5);
    Mesh narrow; // 2 units wide, at 5 units
    AddQuad(narrow, -1, -1.03f, 1.05f, 1, -5);
    Mesh doorway; // a wall at 5 units with a gap 1 unit wide in the middle
    AddQuad(doorway, -20, -19, -0.5f, 20, -5);
    AddQuad(doorway, 0.5f, -19, 21, 20, -5);
    Mesh slit; // two walls 0.07 units apart (about two pixels at 5 units)
    AddQuad(slit, -20, -19, -0.03f, 20, -5);
    AddQuad(slit, 0.04f, -19, 21, 20, -5);
    Mesh side; // a wall beside the eye from behind it to far ahead, facing the eye
    AddSideQuad(side, -1, 3, -19, -60, 20);

    struct Case {
        std::string name;
        const Mesh* occluder;
        bool frontClockwise, bothSides;
        Bounds box;
        bool hidden;
    };
    const std::vector<Case> cases = {
        {"behind a wide wall", &wall, false, false, Box({0, 0, -8}, {1, 1, 1}), true},
        {"in front of the wall", &wall, false, false, Box({0, 0, -3}, {0.5f, 0.5f, 0.5f}), false},
        {"cutting through the wall", &wall, false, false, Box({0, 0, -5}, {0.5f, 0.5f, 0.5f}), false},
        {"behind a narrow wall, wider than it", &narrow, false, false, Box({0, 0, -10}, {3, 0.5f, 0.5f}), false},
        {"behind a narrow wall, within its shadow", &narrow, false, false, Box({0, 0, -10}, {1.2f, 1.2f, 0.5f}), true},
        {"peeking past the narrow wall's corner", &narrow, false, false, Box({1.9f, 1.9f, -10}, {0.5f, 0.5f, 0.5f}), false},
        {"seen through a doorway", &doorway, false, false, Box({0, 0, -10}, {0.3f, 0.3f, 0.3f}), false},
        {"behind the doorway's wall", &doorway, false, false, Box({-4, 0, -10}, {0.5f, 0.5f, 0.5f}), true},
        {"seen through a slit two pixels wide", &slit, false, false, Box({0, 0, -10}, {0.3f, 0.3f, 0.3f}), false},
        {"behind a wall whose back faces the eye", &wall, true, false, Box({0, 0, -8}, {1, 1, 1}), false},
        {"behind a two-sided wall seen from its back", &wall, true, true, Box({0, 0, -8}, {1, 1, 1}), true},
        {"reaching the near plane", &wall, false, false, Box({0, 0, -3}, {0.5f, 0.5f, 3.5f}), false},
        {"around the eye", &wall, false, false, Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), false},
        {"behind a wall that starts behind the eye", &side, false, false, Box({-3, 0, -8}, {0.5f, 0.5f, 0.5f}), true},
        {"on the eye's side of that wall", &side, false, false, Box({0, 0, -8}, {0.5f, 0.5f, 0.5f}), false},
    };
    OcclusionBuffer buffer;
    for (const Case& c : cases) {
        buffer.Begin(viewProjection, kWidth, kHeight);
        buffer.AddOccluder(*c.occluder, Matrix4(1.0f), c.frontClockwise, c.bothSides);
        EXPECT_EQ(buffer.Hidden(c.box), c.hidden) << c.name;
    }
}

TEST(OcclusionBuffer, AMovedOccluderHidesWhereItNowStandsAndANewPassForgetsIt) {
    const Matrix4 viewProjection = glm::perspective(glm::radians(60.0f), float(kWidth) / kHeight, 0.05f, 100.0f) *
                                   glm::lookAt(Vector3(0.0f), Vector3(0, 0, -1), Vector3(0, 1, 0));
    Mesh panel;
    AddQuad(panel, -1, -1.03f, 1.05f, 1, 0);
    const Bounds behind = Box({0, 0, -10}, {0.5f, 0.5f, 0.5f});
    const Bounds aside = Box({6, 0, -10}, {0.5f, 0.5f, 0.5f});
    OcclusionBuffer buffer;
    buffer.Begin(viewProjection, kWidth, kHeight);
    buffer.AddOccluder(panel, glm::translate(Matrix4(1.0f), Vector3(0, 0, -4)), false, false);
    EXPECT_TRUE(buffer.Hidden(behind));
    EXPECT_FALSE(buffer.Hidden(aside));
    buffer.Begin(viewProjection, kWidth, kHeight);
    buffer.AddOccluder(panel, glm::translate(Matrix4(1.0f), Vector3(1.2f, 0, -2)), false, false);
    EXPECT_FALSE(buffer.Hidden(behind)) << "the last pass's occluders are forgotten";
    EXPECT_TRUE(buffer.Hidden(aside));
    buffer.Begin(viewProjection, 0, 0);
    buffer.AddOccluder(panel, glm::translate(Matrix4(1.0f), Vector3(0, 0, -4)), false, false);
    EXPECT_FALSE(buffer.Hidden(behind)) << "an empty pass hides nothing";
}

// A box partly hidden may show only where nothing nearer covers it: a draw
// scissored there loses no pixel the depth test would keep, and a room seen
// through a doorway is rasterised within the doorway.
TEST(OcclusionBuffer, SaysWhereAPartlyHiddenBoxMayShow) {
    const Matrix4 viewProjection = glm::perspective(glm::radians(60.0f), float(kWidth) / kHeight, 0.05f, 100.0f) *
                                   glm::lookAt(Vector3(0.0f), Vector3(0, 0, -1), Vector3(0, 1, 0));
    Mesh doorway; // the gap, x from -0.5 to 0.5 at 5 units, is pixels 144.4 to 175.6
    AddQuad(doorway, -20, -19, -0.5f, 20, -5);
    AddQuad(doorway, 0.5f, -19, 21, 20, -5);
    Mesh narrow; // x from -1 to 1.05 at 5 units: pixels 128.8 to 192.7
    AddQuad(narrow, -1, -1.03f, 1.05f, 1, -5);
    struct Case {
        std::string name;
        const Mesh* occluder;
        Bounds box;
        int atLeast0, atMost0, atLeast1, atMost1; // x0 within [atLeast0, atMost0], x1 within [atLeast1, atMost1]
    };
    const std::vector<Case> cases = {
        {"a wide room behind a doorway: the doorway only", &doorway, Box({0, 0, -10}, {3, 3, 0.3f}), 143, 145, 175, 177},
        {"a box behind one side of the doorway: its edge in the gap", &doorway, Box({-1, 0, -10}, {1, 0.3f, 0.3f}), 110, 145, 159, 163},
        {"wider than the wall before it: all of its rectangle", &narrow, Box({0, 0, -10}, {3, 0.5f, 0.5f}), 108, 113, 207, 212},
    };
    OcclusionBuffer buffer;
    for (const Case& c : cases) {
        buffer.Begin(viewProjection, kWidth, kHeight);
        buffer.AddOccluder(*c.occluder, Matrix4(1.0f), false, false);
        const OcclusionBuffer::PixelRect seen = buffer.Visible(c.box);
        ASSERT_FALSE(seen.Empty()) << c.name;
        EXPECT_GE(seen.x0, c.atLeast0) << c.name;
        EXPECT_LE(seen.x0, c.atMost0) << c.name;
        EXPECT_GE(seen.x1, c.atLeast1) << c.name;
        EXPECT_LE(seen.x1, c.atMost1) << c.name;
        EXPECT_GT(seen.y1 - seen.y0, 5) << c.name;
    }
    buffer.Begin(viewProjection, kWidth, kHeight);
    buffer.AddOccluder(doorway, Matrix4(1.0f), false, false);
    const OcclusionBuffer::PixelRect near = buffer.Visible(Box({0, 0, -3}, {0.5f, 0.5f, 3.5f}));
    EXPECT_TRUE(near.x0 == 0 && near.y0 == 0 && near.x1 == kWidth && near.y1 == kHeight) << "reaching the near plane: the whole pass";
    EXPECT_TRUE(buffer.Visible(Box({-4, 0, -10}, {0.5f, 0.5f, 0.5f})).Empty()) << "wholly behind the wall";
}
