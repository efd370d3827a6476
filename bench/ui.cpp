// Pointer routing over a HUD of 200 UI elements. Target: under 5 us per
// pointer notification (down, drag, up, click and end of drag each count).
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiService.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// 20 panels of 9 children each, plus the panels and the canvas: 201 elements.
struct Hud {
    Engine::World world;
    std::vector<Engine::Vector2> buttonCentres;
    int clicks = 0;

    // The panels tile the 1280 x 720 screen in 5 columns of 256 and 4 rows of 180. Each has two
    // columns of buttons and one of text, which makes 120 buttons and 60 labels.
    Hud() {
        Engine::Input::SetScreenSize({1280.0f, 720.0f});
        auto& canvasObject = world.CreateObject("Canvas");
        canvasObject.AddComponent<Engine::RectTransform>();
        canvasObject.AddComponent<Engine::Canvas>();
        for (int p = 0; p < 20; ++p) {
            auto& panel = world.CreateObject("Panel", &canvasObject.GetTransform());
            auto& panelRect = panel.AddComponent<Engine::RectTransform>();
            panelRect.anchorMin = panelRect.anchorMax = {0.0f, 0.0f};
            panelRect.pivot = {0.0f, 0.0f};
            panelRect.anchoredPosition = {static_cast<float>((p % 5) * 256), static_cast<float>((p / 5) * 180)};
            panelRect.sizeDelta = {240.0f, 170.0f};
            panel.AddComponent<Engine::Image>();
            for (int c = 0; c < 9; ++c) {
                auto& child = world.CreateObject("Button", &panel.GetTransform());
                auto& rect = child.AddComponent<Engine::RectTransform>();
                rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
                rect.pivot = {0.0f, 0.0f};
                // Counted from the panel's corner. Child 5 is in column 2, row 1, so it starts at
                // (160, 56) and ends at (230, 106), inside the panel's 240 x 170.
                rect.anchoredPosition = {static_cast<float>((c % 3) * 80), static_cast<float>((c / 3) * 56)};
                rect.sizeDelta = {70.0f, 50.0f};
                if (c % 3 == 2) {
                    child.AddComponent<Engine::Text>().SetText("Label");
                } else {
                    child.AddComponent<Engine::Image>();
                    // The listener holds the address of this Hud, so the Hud must stay where it
                    // was built for the clicks to reach its own counter.
                    child.AddComponent<Engine::Button>().onClick.AddListener([this] { ++clicks; });
                    buttonCentres.push_back(rect.WorldRect().Center());
                }
            }
        }
        world.Step(1.0f / 30.0f);
    }
};

using Phase = Engine::PointerSample::Phase;

// A finger lands on a button, drags over 8 samples and lifts over it:
// down, 8 drags, up, click and end of drag = 12 notifications.
void BM_PointerRouting_PressDragRelease(benchmark::State& state) {
    Hud hud;
    auto& ui = hud.world.Service<Engine::UiService>();
    std::vector<Engine::PointerSample> samples;
    size_t next = 0;
    for (auto _ : state) {
        // Takes the buttons in turn and starts over after 120, so the result does not hang on one
        // button's place in the HUD.
        const Engine::Vector2 at = hud.buttonCentres[next++ % hud.buttonCentres.size()];
        samples.clear();
        samples.push_back({Phase::Down, 1, at});
        // The finger ends 8 units right of the centre. A button reaches 35 to each side, so the
        // release is still over it and counts as a click.
        for (int i = 1; i <= 8; ++i) samples.push_back({Phase::Move, 1, at + Engine::Vector2(static_cast<float>(i), 0.0f)});
        samples.push_back({Phase::Up, 1, at + Engine::Vector2(8.0f, 0.0f)});
        ui.Route(samples);
    }
    benchmark::DoNotOptimize(hud.clicks);
    // The 12 is worked out by hand from the samples above, so another number of moves needs a new
    // figure here and in the counter below.
    state.SetItemsProcessed(state.iterations() * 12);
    // A rate turned upside down: 1,000,000 iterations in 3 s are 4,000,000 notifications a second,
    // or 0.25 us each.
    state.counters["us_per_notification"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 12.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PointerRouting_PressDragRelease);

// Taps only: every down hit-tests all 200 elements (down, up, click = 3).
void BM_PointerRouting_Taps(benchmark::State& state) {
    Hud hud;
    auto& ui = hud.world.Service<Engine::UiService>();
    // Sized once and overwritten in the loop, so filling in the samples allocates nothing.
    std::vector<Engine::PointerSample> samples(2);
    size_t next = 0;
    for (auto _ : state) {
        const Engine::Vector2 at = hud.buttonCentres[next++ % hud.buttonCentres.size()];
        samples[0] = {Phase::Down, 1, at};
        // Lifts where it landed with no move between, so there is no drag to notify.
        samples[1] = {Phase::Up, 1, at};
        ui.Route(samples);
    }
    benchmark::DoNotOptimize(hud.clicks);
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_PointerRouting_Taps);

} // namespace

BENCHMARK_MAIN();
