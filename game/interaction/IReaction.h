// One thing an interaction does, after its own delay: what designers wire a SceneEvent to.
#pragma once

namespace Systems::Interaction::Interaface {

class IReaction {
public:
    virtual ~IReaction() = default;
    // Schedules the reaction's step after its delay; every call its own step,
    // never merged with or cancelling one already waiting.
    virtual void React() = 0;
};

} // namespace Systems::Interaction::Interaface
