// Every test runs in its own session: whatever process-wide setting it
// changes (the assets folder, the preference store, headless, the language,
// the seed, the trace...) is back as it found it when the test ends, so no
// test resets a setting by hand and none sees what another left.
#include "engine/core/Session.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SessionPerTest final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_session = std::make_unique<Engine::Session>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { m_session.reset(); }

private:
    std::unique_ptr<Engine::Session> m_session;
};

[[maybe_unused]] const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SessionPerTest);
    return true;
}();

} // namespace
