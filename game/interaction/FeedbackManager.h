// The message panel: shows a short message and hides itself five seconds after the latest one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Instance.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/shared/LanguageText.h"

#include <string>

namespace Systems::Feedback {

class FeedbackManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    using FeedbackEvents = void();
    Engine::Event<FeedbackEvents> FeedbackMessageShow; // after every message

    // The last manager created; nothing clears it.
    static inline Engine::ManagerInstance<FeedbackManager> Instance;

    // Each message restarts the five seconds, whatever came before.
    void ShowMessage(std::string _message, bool _sounded);
    void ShowMessage(std::string _message);
    void ShowMessage(Engine::Ref<Scripts::Language::LanguageText> _languageText, bool _sounded);
    void ShowMessage(Engine::Ref<Scripts::Language::LanguageText> _languageText);

    void OnCreated() override;

private:
    Engine::Ref<Engine::SceneObject> m_backgoundText; // the panel
    Engine::Ref<Engine::Text> m_message;
    Engine::SceneEvent m_onShowMessage; // messages shown with _sounded true

};

} // namespace Systems::Feedback
