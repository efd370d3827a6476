// The message panel, the note panel and the typewriter, wired as a scene wires them.
#include "engine/ui/Text.h"
#include "game/interaction/FeedbackManager.h"
#include "game/interaction/NotesManager.h"
#include "game/interaction/ReactionNote.h"
#include "game/interaction/SendFeedback.h"
#include "game/interaction/Typewritter.h"
#include "engine/ui/Button.h"
#include "tests/game/interaction/SceneRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Autodetection is off, so the argument alone fixes the language on whatever machine runs the
// test. One press of "Wiring" or "Quiet" makes two ShowMessage calls in list order: first plain
// words, then an asset path. "Quiet" passes its arguments as a list, which selects the overloads
// with a second parameter.
std::string Panels(const std::string& language) {
    return R"({"objects": [
      {"name": "Systems", "components": [{"type": "LanguageManager", "fields": {"m_autodetecLanguage": false, "m_systemUserLanguage": ")" +
           language + R"("}}]},
      {"name": "Feedback", "components": [{"type": "FeedbackManager", "fields": {
         "m_backgoundText": "Feedback/Panel", "m_message": "Feedback/Panel/Text",
         "m_onShowMessage": [{"object": "Feedback/Panel", "type": "SceneObject", "method": "SetActive", "argument": true}]}}],
       "children": [{"name": "Panel", "active": false, "children": [{"name": "Text", "components": [{"type": "Engine::Text"}]}]}]},
      {"name": "Notes", "components": [{"type": "NotesManager", "fields": {"m_background": "Notes/Panel", "m_noteTextBox": "Notes/Panel/Text"}}],
       "children": [{"name": "Panel", "active": false, "children": [{"name": "Text", "components": [{"type": "Engine::Text"}]}]}]},
      {"name": "Read", "components": [{"type": "ReactionNote", "fields": {"m_textOfnote": "texts/Note.json"}}]},
      {"name": "Tell", "components": [{"type": "SendFeedback", "fields": {"m_languageText": "texts/Locked.json", "m_sounded": false}}]},
      {"name": "Wiring", "components": [{"type": "Engine::Button", "fields": {"onClick": [
         {"object": "Feedback", "type": "FeedbackManager", "method": "ShowMessage", "argument": "plain words"},
         {"object": "Feedback", "type": "FeedbackManager", "method": "ShowMessage", "argument": "texts/Locked.json"}]}}]},
      {"name": "Quiet", "components": [{"type": "Engine::Button", "fields": {"onClick": [
         {"object": "Feedback", "type": "FeedbackManager", "method": "ShowMessage", "argument": ["quiet words", false]},
         {"object": "Feedback", "type": "FeedbackManager", "method": "ShowMessage", "argument": ["texts/Locked.json", false]}]}}]}
    ]})";
}

struct MessagesTest : ::testing::Test {
    // The assets are written before a test loads its scene, because Panels refers to them by path.
    void SetUp() override {
        rig.Write("texts/Locked.json", R"({"type": "LanguageText", "fields": {"m_textEn": "It is locked", "m_textSp": "Está cerrada"}})");
        rig.Write("texts/Note.json", R"({"type": "LanguageText", "fields": {"m_textEn": "Do not look back", "m_textSp": "No mires atrás"}})");
    }
    const std::string& Words(const std::string& path) { return rig.Get<Engine::Text>(path).GetText(); }
    Testing::SceneRig rig;
};

// The second message comes at 3 s, so the panel should hide at 3 + 5 = 8 s. The hide that the
// first message alone would have caused at 5 s must not happen.
TEST_F(MessagesTest, ThePanelHidesFiveSecondsAfterTheLatestMessage) {
    ASSERT_TRUE(rig.Load(Panels("English")));
    auto& feedback = rig.Get<Systems::Feedback::FeedbackManager>("Feedback");
    int shows = 0;
    // This counts the event raised in code, while Raised counts the one wired in the scene. The
    // tests below rely on the two being separate.
    feedback.FeedbackMessageShow.Add([&] { ++shows; });
    rig.Frames(1);
    const double start = rig.Now();
    feedback.ShowMessage("first");
    rig.Seconds(3.0f);
    feedback.ShowMessage("second");
    EXPECT_EQ(Words("Feedback/Panel/Text"), "second");
    // This ends 7.95 s after the first message, well past that message's own five seconds but just
    // short of the second's.
    rig.Seconds(4.95f);
    EXPECT_TRUE(rig.Object("Feedback/Panel").ActiveSelf());
    rig.Seconds(0.1f);
    EXPECT_FALSE(rig.Object("Feedback/Panel").ActiveSelf());
    const auto hidden = rig.trace.Of("hidden");
    // A single hide in the whole trace shows that the first message's timer neither closed the
    // panel early nor closed it a second time.
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_NEAR(hidden[0]["t"].get<double>() - start, 8.0, 2 * Testing::SceneRig::kFrame);
    EXPECT_EQ(shows, 2);
    // The event is raised for both messages, although the panel was already open when the second
    // one came.
    EXPECT_EQ(rig.Raised("Feedback", "m_onShowMessage").size(), 2u);
}

// Spanish makes the localised text differ from the English one, so the expected words also prove
// which language was picked. The second argument only controls m_onShowMessage: with false the
// text is still written and FeedbackMessageShow is still raised.
TEST_F(MessagesTest, OverloadsTakePlainWordsOrTheLocalisedTextUnsoundedOrNot) {
    ASSERT_TRUE(rig.Load(Panels("Spanish")));
    auto& feedback = rig.Get<Systems::Feedback::FeedbackManager>("Feedback");
    int shows = 0;
    feedback.FeedbackMessageShow.Add([&] { ++shows; });
    rig.Frames(1);
    feedback.ShowMessage("plain", false);
    EXPECT_EQ(Words("Feedback/Panel/Text"), "plain");
    EXPECT_TRUE(rig.Raised("Feedback", "m_onShowMessage").empty());
    EXPECT_EQ(shows, 1);

    // The scene wires both overloads by name; the asset path picks the localised one.
    rig.Get<Engine::Button>("Wiring").Press();
    std::vector<std::string> texts;
    for (const auto& line : rig.trace.Of("text"))
        if (line["object"] == "Feedback/Panel/Text") texts.push_back(line["text"]);
    // The trace reaches back to the start of the rig, so the earlier "plain" comes first, followed
    // by the two calls of the one press.
    EXPECT_EQ(texts, (std::vector<std::string>{"plain", "plain words", "Está cerrada"}));
    EXPECT_EQ(rig.Raised("Feedback", "m_onShowMessage").size(), 2u);

    rig.Get<Systems::Feedback::SendFeedback>("Tell").React();
    rig.Frames(1);
    // One direct call, two from the wired button and one from SendFeedback make four.
    EXPECT_EQ(shows, 4);
    EXPECT_EQ(rig.Raised("Feedback", "m_onShowMessage").size(), 2u); // unsounded

    // The two-argument overloads, wired with a list: words or text, without the sound.
    rig.Get<Engine::Button>("Quiet").Press();
    // The loop below reads the whole trace again, so the old entries have to go first or they
    // would be counted twice.
    texts.clear();
    for (const auto& line : rig.trace.Of("text"))
        if (line["object"] == "Feedback/Panel/Text") texts.push_back(line["text"]);
    // The fourth entry comes from SendFeedback and the last two from "Quiet". Writing the same
    // words again still leaves a line in the trace.
    EXPECT_EQ(texts, (std::vector<std::string>{"plain", "plain words", "Está cerrada", "Está cerrada", "quiet words", "Está cerrada"}));
    EXPECT_EQ(shows, 6);
    EXPECT_EQ(rig.Raised("Feedback", "m_onShowMessage").size(), 2u);
}

// React is followed by a frame each time, so the note's step has run before the panel is looked
// at.
TEST_F(MessagesTest, ANoteOpensItsPanelAndANewOneReplacesTheText) {
    ASSERT_TRUE(rig.Load(Panels("English")));
    rig.Frames(1);
    auto& read = rig.Get<Systems::Interaction::Reactions::ReactionNote>("Read");
    read.React();
    rig.Frames(1);
    EXPECT_TRUE(rig.Object("Notes/Panel").ActiveSelf());
    EXPECT_EQ(Words("Notes/Panel/Text"), "Do not look back");
    read.React();
    rig.Frames(1);
    // The second note raises m_onShowNote again even though the panel is already open.
    EXPECT_EQ(rig.Raised("Notes", "m_onShowNote").size(), 2u);
}

TEST_F(MessagesTest, TheTypewriterWritesALetterPerPauseAndSaysWhenDone) {
    struct Case {
        const char* language;
        const char* text;
        std::vector<std::string> seen; // every 0.02 s from the start
    };
    // The Spanish word checks that whole letters are written: "Ñ" and "ú" take two bytes each in
    // UTF-8, and a writer going byte by byte would show half a letter. The empty text has one
    // sample because it has nothing to wait for and ends in its first step.
    for (const Case& c : {Case{"English", "texts/Abc.json", {"", "A", "Ab", "Abc"}},
                          Case{"Spanish", "texts/Abc.json", {"", "Ñ", "Ña", "Ñaú"}},
                          Case{"English", "texts/Empty.json", {""}}}) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        Testing::SceneRig sign;
        sign.Write("texts/Abc.json", R"({"type": "LanguageText", "fields": {"m_textEn": "Abc", "m_textSp": "Ñaú"}})");
        sign.Write("texts/Empty.json", R"({"type": "LanguageText", "fields": {"m_textEn": "", "m_textSp": ""}})");
        ASSERT_TRUE(sign.Load(R"({"objects": [
          {"name": "Systems", "components": [{"type": "LanguageManager", "fields": {"m_autodetecLanguage": false, "m_systemUserLanguage": ")" +
                              std::string(c.language) + R"("}}]},
          {"name": "Sign", "components": [{"type": "Engine::Text"},
            {"type": "Typewritter", "fields": {"m_textBox": "Sign", "m_languageText": ")" + c.text + R"("}}]}]})"));
        std::vector<std::string> seen;
        sign.Frames(1); // the first step is at once, in the first frame
        const double start = sign.Now();
        // The first sample is taken before any further step. For "Abc" the samples fall at 0,
        // 0.02, 0.04 and 0.06 s, two frames apart.
        for (size_t i = 0; i < c.seen.size(); ++i) {
            seen.push_back(sign.Get<Engine::Text>("Sign").GetText());
            // No frames follow the last sample, so the end event must already have been raised by
            // the time the last letter is visible.
            if (i + 1 < c.seen.size()) sign.Frames(2);
        }
        EXPECT_EQ(seen, c.seen);
        const auto ends = sign.Raised("Sign", "m_onEndWrite");
        ASSERT_EQ(ends.size(), 1u);
        // With n samples there are n - 1 pauses: four samples for "Abc" put the end at 0.06 s, and
        // the empty text ends at the start itself.
        EXPECT_NEAR(ends[0] - start, 0.02 * static_cast<double>(c.seen.size() - 1), 1e-4);
    }

    // Written again halfway: two routines write the newest text and both say when done.
    Testing::SceneRig sign;
    sign.Write("texts/Long.json", R"({"type": "LanguageText", "fields": {"m_textEn": "0123456789", "m_textSp": ""}})");
    sign.Write("texts/Abc.json", R"({"type": "LanguageText", "fields": {"m_textEn": "Abc", "m_textSp": ""}})");
    ASSERT_TRUE(sign.Load(R"({"objects": [{"name": "Sign", "components": [{"type": "Engine::Text"},
        {"type": "Typewritter", "fields": {"m_textBox": "Sign", "m_languageText": "texts/Long.json"}}]}]})"));
    sign.Frames(1);
    // Two frames per letter, so this is five pauses, about half of the ten digits.
    sign.Frames(2 * 5);
    auto& writer = sign.Get<Systems::Typewritter::Typewritter>("Sign");
    const auto abc = Engine::Assets::Load<Scripts::Language::LanguageText>("texts/Abc.json");
    // The reference is built from a raw pointer, so the local that holds the asset stays in scope
    // until the writing has finished.
    writer.Writte(Engine::Ref<Scripts::Language::LanguageText>(abc.get()));
    // This is longer than the 0.2 s that ten letters take, so both routines have time to end
    // whichever text they follow.
    sign.Seconds(0.3f);
    EXPECT_EQ(sign.Get<Engine::Text>("Sign").GetText(), "Abc");
    // The first routine is not cancelled by the second call, so a listener of m_onEndWrite hears
    // two ends for one finished text.
    EXPECT_EQ(sign.Raised("Sign", "m_onEndWrite").size(), 2u);
}

} // namespace
