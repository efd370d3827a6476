// The device's language, web links and quitting, as the game asks for them.
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Fetch.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Worker.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Engine::SystemLanguage;
namespace Platform = Engine::Platform;

// Each row sets both variables anew, so no row depends on the one before. Country and encoding may
// be there or not: es_ES.UTF-8 gives Spanish and pt_BR Portuguese.
TEST(Platform, SystemLanguageComesFromTheEnvironmentUnlessSet) {
    struct Case {
        const char* lcAll;
        const char* lang;
        SystemLanguage expected;
    };
    const Case cases[] = {
        {"", "es_ES.UTF-8", SystemLanguage::Spanish},
        {"ca_ES.UTF-8", "es_ES.UTF-8", SystemLanguage::Catalan}, // LC_ALL wins
        {"", "pt_BR", SystemLanguage::Portuguese},
        {"", "en_GB.UTF-8", SystemLanguage::English},
        {"", "C", SystemLanguage::Unknown},
        {"", "", SystemLanguage::Unknown},
        {"", "ja_JP.UTF-8", SystemLanguage::Unknown},
    };
    // A language set by hand would win over the environment, so it is dropped first. LC_MESSAGES
    // is cleared too, so that only the two variables in the table can matter.
    Platform::ResetSystemLanguage();
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + " / " + c.lang);
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(Platform::GetSystemLanguage(), c.expected);
    }
    // Both a language's name and a locale code are accepted, and each call replaces the language
    // set before.
    EXPECT_TRUE(Platform::SetSystemLanguage("Spanish"));
    EXPECT_EQ(Platform::GetSystemLanguage(), SystemLanguage::Spanish);
    EXPECT_TRUE(Platform::SetSystemLanguage("pt_BR"));
    EXPECT_EQ(Platform::SystemLanguageCode(), "pt");
    EXPECT_TRUE(Platform::SetSystemLanguage(""));
    EXPECT_EQ(Platform::GetSystemLanguage(), SystemLanguage::Unknown);
    EXPECT_FALSE(Platform::SetSystemLanguage("es; rm -rf"));
    // The override and the environment belong to the whole process, so both are cleared for the
    // tests that follow.
    Platform::ResetSystemLanguage();
    unsetenv("LC_ALL");
    unsetenv("LANG");
}

TEST(Platform, OnlyWebAddressesOpenAndHeadlessRunsOnlyTraceThem) {
    Engine::World world;
    // Set before the first address, so that accepted ones are only traced and logged and no
    // browser starts.
    Platform::SetHeadless(true);
    Engine::Trace::Capture trace;
    Engine::LogCapture log;
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/donate", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.org/\nrm", false},
        {"example.org", false},
    };
    // The result says whether the address was accepted, even though headless mode opens nothing.
    // The scheme may be in capitals, but an address needs something after it and no line break.
    for (const auto& c : cases) EXPECT_EQ(Platform::OpenURL(c.url), c.opens) << c.url;
    const auto opened = trace.Of("urlOpened");
    // Two of the addresses are accepted, so a third trace would mean that a refused one got
    // through.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0]["url"], "https://example.org/donate");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "opening URL https://example.org/donate"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "not opening 'file:///etc/passwd'"));
    Platform::SetHeadless(false);
}

// Every backend's fetch takes the same addresses and refuses the rest at
// once, before anything goes out.
TEST(Platform, FetchTakesOnlyHttpAndHttpsAddresses) {
    const struct {
        const char* url;
        bool fetchable;
    } cases[] = {
        {"https://example.org/settings.json", true}, {"HTTP://127.0.0.1:8080/x", true},
        {"file:///etc/passwd", false},               {"ftp://example.org/x", false},
        {"javascript:alert(1)", false},              {"example.org/settings.json", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::IsFetchable(c.url), c.fetchable) << c.url;
        // Accepted addresses stop here and are never fetched, so the test needs no network.
        if (c.fetchable) continue;
        bool answered = false;
        Platform::FetchRequest request;
        request.url = c.url;
        // The callback writes to a local by reference. That works because a refusal calls it
        // before Fetch returns, which the check after the call insists on.
        Platform::Fetch(request, std::make_shared<Platform::CancelFlag>(), [&](Platform::FetchResponse r) {
            answered = true;
            EXPECT_EQ(r.outcome, Platform::FetchResponse::Outcome::Failed) << c.url;
            EXPECT_EQ(r.error, Platform::kNotFetchable) << c.url;
        });
        EXPECT_TRUE(answered) << c.url << ": refused at once";
    }
}

// Neither call names a world, yet both must reach the one that is running. Quitting only raises a
// request on the world, so the test itself carries on.
TEST(Platform, QuitAndFrameRateReachTheRunningWorld) {
    Engine::World world;
    Platform::SetTargetFrameRate(60);
    EXPECT_EQ(world.TargetFrameRate(), 60);
    EXPECT_FALSE(world.QuitRequested());
    Platform::Quit();
    EXPECT_TRUE(world.QuitRequested());
}
