// A line or block of words on the HUD or a menu panel.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/math/Math.h"

#include <string>

namespace Engine {

// Where the words sit inside the element's rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text final : public Component {
    NODRETH_REFLECTED
public:
    int32_t fontSize = 14;                // reference units (pixels at scale 1)
    Color color{0.196f, 0.196f, 0.196f, 1.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool raycastTarget = true;            // blocks and receives pointers
    // Words that would run past the rectangle's bottom shrink, down to
    // minFontSize, until they fit (a list whose length comes from outside).
    bool bestFit = false;
    int32_t minFontSize = 10;             // reference units

    const std::string& GetText() const { return m_text; }
    // Every set is a "text" line in the trace, even with the same words.
    void SetText(std::string text);

private:
    std::string m_text;
};

} // namespace Engine
