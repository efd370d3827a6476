// Encounter pieces a designer can get wrong are refused when the scene
// loads, with the field and the reason, instead of failing mid-scare.
#include "tests/game/encounters/EncounterRig.h"

#include "engine/core/Log.h"

namespace {

class EncounterRulesTest : public Testing::EncounterRig {};

// Each case goes through TryLoad, which must return false, and must leave an error in the log that
// names the cause. Load would not do here, since it asserts that loading succeeds.
TEST_F(EncounterRulesTest, BrokenScaresAreRefusedAtLoadNamingWhatIsWrong) {
    struct Case {
        const char* name;
        std::string objects;
        const char* says;
    };
    // The cases fill in enough of the surrounding pieces to reach the rule in question. The
    // statue's m_head, for example, points to a real child that merely has no collider, and the
    // deer has its sounds, animator and key renderer but no m_boneToFollow.
    const std::vector<Case> cases = {
        {"a monster with no post", R"({"name": "Nodreth", "components": [
            {"type": "Engine::SkinnedMeshRenderer"}, {"type": "Engine::NavigationAgent"}, {"type": "Engine::Animator"},
            {"type": "Systems::Nodreth::NodrethSpawner", "fields": {
             "m_meshRenderer": "Nodreth", "m_agent": "Nodreth", "m_animator": "Nodreth"}}]})",
         "needs a parent object"},
        {"a deer with no bone to turn", R"({"name": "Deer", "components": [{"type": "Engine::AudioSource"},
            {"type": "Engine::Animator"}, {"type": "Engine::MeshRenderer"},
            {"type": "Systems::Others::Deer::DeerController", "fields": {"m_deerLaught": "Deer", "m_terrorclip": "Deer",
             "m_animator": "Deer", "m_keyrenderer": "Deer"}}]})",
         "m_boneToFollow"},
        {"a statue whose head has no collider", R"({"name": "Statue", "children": [{"name": "Head"}],
            "components": [{"type": "Systems::Others::HeadStatueController", "fields": {"m_head": "Statue/Head"}}]})",
         "needs a collider on the head"},
        {"a frame moved under its own child", R"({"name": "Frame", "children": [{"name": "Nail"}],
            "components": [{"type": "Systems::Others::ParentChanger", "fields": {"m_target": "Frame", "m_fathe": "Frame/Nail"}}]})",
         "cannot become its own parent"},
        {"a viewer with no points to look at", R"({"name": "Nodreth", "components": [{"type": "Engine::Animator"},
            {"type": "Engine::SkinnedMeshRenderer"}, {"type": "CharactersManager", "fields": {
             "m_nodrethAnimator": "Nodreth", "m_deerAnimator": "Nodreth", "m_nodrethTransform": "Nodreth",
             "m_headTransform": "Nodreth", "m_deerMesh": "Nodreth", "m_deerMaterialEvil": "evil.json",
             "m_deerMaterialGood": "evil.json"}}]})",
         "m_transformToHeadLook"},
    };
    // The viewer case names this file for both of its materials. Writing it once is enough,
    // because TryLoad adds to the folder and does not empty it.
    std::ofstream(folder.File("evil.json")) << R"({"type": "Engine::Material"})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, opened before the load, so an error logged by an earlier
        // case cannot satisfy a later one.
        Engine::LogCapture log;
        EXPECT_FALSE(TryLoad(c.objects));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.says));
    }
}

} // namespace
