// The monster's footsteps, alternating feet.
#include "game/encounters/Nodreth.h"

#include "engine/core/Reflect.h"

#include "game/shared/ExtensionMethods.h"

namespace Characters {

void Nodreth::MakeFeetSound() {
    // Bound by reference, so the choice between the two collections copies nothing.
    const auto& collection = m_isLeft ? m_leftFeetCollection : m_rightFeetCollection;
    Systems::ExtensionMethods::ExtensionMethods::ChangeAndPlayClip(m_feets, collection->RandomClip());
    // Flipped after the choice, so NextIsLeft tells of the coming step. Starting from false, the
    // calls give right, left, right.
    m_isLeft = !m_isLeft;
}

} // namespace Characters

NODRETH_COMPONENT(Characters::Nodreth) {
    type.Field("m_feets", &Characters::Nodreth::m_feets);
    type.Field("m_leftFeetCollection", &Characters::Nodreth::m_leftFeetCollection);
    type.Field("m_rightFeetCollection", &Characters::Nodreth::m_rightFeetCollection);
    type.Method("MakeFeetSound", &Characters::Nodreth::MakeFeetSound);
    type.Required("m_feets");
    // Both collections are required because MakeFeetSound dereferences whichever one it picks
    // without a check.
    type.Required("m_leftFeetCollection");
    type.Required("m_rightFeetCollection");
    type.State("NextIsLeft", &Characters::Nodreth::NextIsLeft);
}
