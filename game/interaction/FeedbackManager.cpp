#include "game/interaction/FeedbackManager.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "game/shared/ExtensionMethods.h"

namespace Systems::Feedback {

namespace {
constexpr float kTimeToHide = 5.0f; // seconds after the latest message
}

void FeedbackManager::OnCreated() { Instance.Set(*this); }

void FeedbackManager::ShowMessage(std::string _message, bool _sounded) {
    StopAllRoutines(); // cancels the hide an earlier message asked for
    m_message->SetText(std::move(_message));
    m_backgoundText->SetActive(true);
    if (_sounded) m_onShowMessage.Invoke();
    ExtensionMethods::ExtensionMethods::SetActiveDelayed(m_backgoundText, kTimeToHide, false, *this);
    FeedbackMessageShow.Raise();
}

void FeedbackManager::ShowMessage(std::string _message) { ShowMessage(std::move(_message), true); }

void FeedbackManager::ShowMessage(Engine::Ref<Scripts::Language::LanguageText> _languageText, bool _sounded) {
    ShowMessage(_languageText->GetLanguageText(), _sounded);
}

void FeedbackManager::ShowMessage(Engine::Ref<Scripts::Language::LanguageText> _languageText) {
    ShowMessage(std::move(_languageText), true);
}

} // namespace Systems::Feedback

NODRETH_COMPONENT(Systems::Feedback::FeedbackManager) {
    using F = Systems::Feedback::FeedbackManager;
    using Text = Engine::Ref<Scripts::Language::LanguageText>;
    type.Field("m_backgoundText", &F::m_backgoundText);
    type.Field("m_message", &F::m_message);
    type.Field("m_onShowMessage", &F::m_onShowMessage);
    // Overloads by argument: a wired call with a text asset takes the localised
    // one, and a list of the words and false shows them without the sound.
    type.Method("ShowMessage", static_cast<void (F::*)(std::string)>(&F::ShowMessage));
    type.Method("ShowMessage", static_cast<void (F::*)(Text)>(&F::ShowMessage));
    type.Method("ShowMessage", static_cast<void (F::*)(std::string, bool)>(&F::ShowMessage));
    type.Method("ShowMessage", static_cast<void (F::*)(Text, bool)>(&F::ShowMessage));
    type.Required("m_backgoundText");
    type.Required("m_message");
}
