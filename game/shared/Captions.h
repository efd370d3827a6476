// Short captions for what the player hears but may not see, when the
// settings' captions are on (off by default): one line at a time, shown for
// m_seconds of game time (a pause holds it), replaced by the next.
//
// What to caption is scene data: SoundCaption components name clips and the
// localised text each stands for. A caption of a group (the breathing) shows
// only when the group's caption changes, not at every breath.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Instance.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <map>
#include <string>

namespace Systems::Captions {

class SoundCaption;

class Captions final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // ---- Designer fields ------------------------------------------------
    Engine::Ref<Engine::SceneObject> m_panel; // above the joystick, clear of the prompt
    Engine::Ref<Engine::Text> m_text;
    float m_seconds = 3.0f; // game time a caption stays

    static inline Engine::ManagerInstance<Captions> Instance;

    void Show(const SoundCaption& caption);

    void OnCreated() override;

private:
    Engine::Routine HideAfter(uint64_t shown, float seconds);

    uint64_t m_shown = 0;                    // captions shown so far: a later one outlives an earlier hide
    std::map<std::string, uint64_t> m_group; // the caption last shown in each group
};

} // namespace Systems::Captions
