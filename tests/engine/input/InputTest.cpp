// Each world has its own input queue: two worlds, or a test and the
// scenario it runs, never read each other's fingers.
#include "engine/core/World.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Engine::PointerSample;

struct Reader final : Engine::Component {
    std::vector<PointerSample> seen;
    float horizontal = 0.0f;
    void OnFrame() override {
        horizontal = Engine::Input::GetAxis("Horizontal");
        for (const PointerSample& s : Engine::Input::TakePointers()) seen.push_back(s);
    }
};

TEST(InputQueue, EachWorldReadsOnlyWhatWasPushedToIt) {
    Engine::World older;
    Reader& first = older.CreateObject("Reader").AddComponent<Reader>();
    Engine::Input::PushPointer({PointerSample::Phase::Down, 1, {10.0f, 10.0f}}); // the only world: older's
    Engine::Input::SetAxis("Horizontal", -1.0f);
    {
        Engine::World newer;
        Reader& second = newer.CreateObject("Reader").AddComponent<Reader>();
        Engine::Input::PushPointer({PointerSample::Phase::Down, 2, {20.0f, 20.0f}}); // now the newest: newer's
        Engine::Input::SetAxis("Horizontal", 0.5f);
        // The older world's frame reads its own queue although the newer is current.
        older.Step(0.02f);
        newer.Step(0.02f);
        ASSERT_EQ(first.seen.size(), 1u);
        EXPECT_EQ(first.seen[0].id, 1);
        EXPECT_EQ(first.horizontal, -1.0f);
        ASSERT_EQ(second.seen.size(), 1u);
        EXPECT_EQ(second.seen[0].id, 2);
        EXPECT_EQ(second.horizontal, 0.5f);
        Engine::Input::PushPointer({PointerSample::Phase::Up, 2, {20.0f, 20.0f}}); // left unread as newer goes
    }
    older.Step(0.02f);
    EXPECT_EQ(first.seen.size(), 1u) << "what was pushed to a world goes with it";
    Engine::World fresh;
    EXPECT_EQ(Engine::Input::GetAxis("Horizontal"), 0.0f) << "a new world starts with no input";
    EXPECT_TRUE(Engine::Input::TakePointers().empty());
}

} // namespace
