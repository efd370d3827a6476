/*
 * Plays the part of an ad network inside the game, with adverts from a list of units. A load is
 * decided at once but waits in m_pending until its latency has passed; DrainNotifications then
 * delivers it, grants a rewarded video's reward when its time is up, and must therefore run
 * regularly. Events reach the game through the main-thread queue, never from inside the call that
 * caused them. One full-screen advert at a time is held in m_fullscreen, from Show to Close, and
 * the game is paused for that span. DeliverPointers takes touches on adverts out of the input and
 * puts the rest back.
 */
#include "engine/services/HouseAds.h"

#include "engine/assets/Texture.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GamePause.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/scene/Assets.h"
#include "engine/platform/Platform.h"
#include "engine/platform/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unistd.h>

// No fields are registered: MediationConfig::Read takes the document apart itself.
NODRETH_ASSET(Engine::HouseAds::MediationConfig) {}

namespace Engine::HouseAds {

const AdSize AdSize::Banner{320, 50};

const char* ToString(AdKind kind) {
    switch (kind) {
    case AdKind::Interstitial: return "interstitial";
    case AdKind::RewardedVideo: return "rewardedVideo";
    case AdKind::Banner: break;
    }
    return "banner";
}

// ---- The adverts ----------------------------------------------------------

void InterstitialAd::LoadAd(const AdRequest& request) { Service::Get().Load(shared_from_this(), request); }
void InterstitialAd::Show() { Service::Get().Show(shared_from_this()); }
void InterstitialAd::Destroy() { m_loaded = false; }

void BannerView::LoadAd(const AdRequest& request) { Service::Get().Load(shared_from_this(), request); }
void BannerView::Destroy() {
    // The flags are set even when there is no world or no service to tell. A load still on its way
    // then ends silently, because Deliver checks for a destroyed banner.
    ++m_destroyCalls;
    m_destroyed = true;
    m_loaded = false;
    if (World* world = World::Current())
        if (Service* service = world->FindService<Service>()) service->Remove(*this);
}

std::shared_ptr<RewardBasedVideoAd> RewardBasedVideoAd::Instance() { return Service::Get().SharedRewardedVideo(); }

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnit) {
    // Set before the load, since Load decides the outcome at once from the ad's unit.
    m_adUnit = adUnit;
    Service::Get().Load(shared_from_this(), request);
}
void RewardBasedVideoAd::Show() { Service::Get().Show(shared_from_this()); }

void MobileAds::Initialize(const std::string& appId) { Service::Get().Initialize(appId); }
void HouseNetworkAdapter::Initialize() { Service::Get().InitializeAdapter(); }

// ---- The service ------------------------------------------------------------

// The queue exists from the start: one made during a frame would only be
// drained from the next, a frame late.
Service::Service(World& world) : m_world(world) { world.Service<MainThreadQueue>(); }

Service::~Service() = default;

Service& Service::Get() { return World::Get().Service<Service>(); }

// Made on first use and kept by the service, so callers share one object along with its event
// handlers and its state.
std::shared_ptr<RewardBasedVideoAd> Service::SharedRewardedVideo() {
    if (!m_sharedRewarded) m_sharedRewarded = std::make_shared<RewardBasedVideoAd>();
    return m_sharedRewarded;
}

// A key that is absent leaves the unit's default. On failure the unit may be half filled, so the
// caller must throw it away.
bool ReadUnit(const nlohmann::json& j, UnitConfig& unit, std::string& error) {
    if (!j.is_object()) {
        error = "a unit is an object";
        return false;
    }
    if (j.contains("kind")) {
        // A kind that is not a text becomes "", matches none of the names and ends in the same
        // error.
        const std::string kind = j["kind"].is_string() ? j["kind"].get<std::string>() : "";
        if (kind == "interstitial") unit.kind = AdKind::Interstitial;
        else if (kind == "rewardedVideo") unit.kind = AdKind::RewardedVideo;
        else if (kind == "banner") unit.kind = AdKind::Banner;
        else {
            error = "\"kind\" is interstitial, rewardedVideo or banner";
            return false;
        }
    }
    if (j.contains("fillRate")) {
        if (!j["fillRate"].is_number() || j["fillRate"].get<double>() < 0 || j["fillRate"].get<double>() > 1) {
            error = "\"fillRate\" is a number from 0 to 1";
            return false;
        }
        unit.fillRate = j["fillRate"].get<double>();
    }
    if (j.contains("latencySeconds")) {
        if (!j["latencySeconds"].is_number() || !(j["latencySeconds"].get<double>() >= 0)) {
            error = "\"latencySeconds\" is a number of seconds, 0 or more";
            return false;
        }
        unit.latencySeconds = j["latencySeconds"].get<double>();
    }
    if (j.contains("failureMessage")) {
        if (!j["failureMessage"].is_string()) {
            error = "\"failureMessage\" is a text";
            return false;
        }
        unit.failureMessage = j["failureMessage"].get<std::string>();
    }
    if (j.contains("creatives")) {
        if (!j["creatives"].is_array()) {
            error = "\"creatives\" is a list";
            return false;
        }
        // The list replaces the defaults rather than adding to them. An empty one is accepted
        // here; loads of that unit then fail with "has no creatives".
        unit.creatives.clear();
        for (const auto& c : j["creatives"]) {
            if (!c.is_object() || !c.contains("image") || !c["image"].is_string()) {
                error = "each creative has an \"image\"";
                return false;
            }
            if (c.contains("click") && !c["click"].is_string()) {
                error = "a creative's \"click\" is an address (a string)";
                return false;
            }
            unit.creatives.push_back({c["image"].get<std::string>(), c.value("click", std::string())});
        }
    }
    if (j.contains("reward")) {
        const auto& r = j["reward"];
        // A missing key yields JSON null, which is neither text nor number, so absence and a wrong
        // type are caught by one test.
        if (!r.is_object() || !r.value("type", nlohmann::json()).is_string() || !r.value("amount", nlohmann::json()).is_number()) {
            error = "\"reward\" has a \"type\" text and an \"amount\" number";
            return false;
        }
        unit.reward = {r["type"].get<std::string>(), r["amount"].get<double>()};
    }
    return true;
}

// The first bad unit ends the reading, and the error names it, as in "units.menu: ...".
bool MediationConfig::Read(const nlohmann::json& document, std::string& error) {
    if (!document.contains("units") || !document["units"].is_object()) {
        error = "units: missing: an object of ad units";
        return false;
    }
    for (const auto& [name, j] : document["units"].items()) {
        UnitConfig unit;
        if (!ReadUnit(j, unit, error)) {
            error = "units." + name + ": " + error;
            return false;
        }
        for (const Creative& c : unit.creatives) {
            std::string absolute;
            // Pictures are looked for while the list is read, so a missing file is reported with
            // its unit's name and not when the advert is due on screen.
            if (!Assets::Resolve(c.image, absolute, error) || ::access(absolute.c_str(), R_OK) != 0) {
                error = "units." + name + ": creative " + c.image + " cannot be read" + (error.empty() ? "" : ": " + error);
                return false;
            }
            // An empty address is allowed and means that a tap opens nothing.
            if (!c.click.empty() && !c.click.starts_with("http://") && !c.click.starts_with("https://")) {
                error = "units." + name + ": a click address is http or https";
                return false;
            }
        }
        units[name] = std::move(unit);
    }
    return true;
}

bool Service::LoadConfig(const std::string& assetPath) {
    // Set before the attempt, so a list that is missing or refused is not read again at every
    // load.
    m_configTried = true;
    auto config = Assets::Of(m_world).Load<MediationConfig>(assetPath);
    if (!config) return false;
    // Merged by name: units from the file replace those of the same name, and the others stay.
    for (const auto& [name, unit] : config->units) m_units[name] = unit;
    return true;
}

void Service::SetUnit(const std::string& adUnit, UnitConfig unit) {
    // The file is read first; otherwise the first Load would read it later and overwrite the unit
    // set here.
    if (!m_configTried) LoadConfig();
    m_units[adUnit] = std::move(unit);
}

const UnitConfig* Service::FindUnit(const std::string& adUnit) const {
    auto it = m_units.find(adUnit);
    return it == m_units.end() ? nullptr : &it->second;
}

void Service::SetSeed(uint32_t seed) { m_random.seed(seed); }

void Service::Initialize(const std::string& appId) {
    m_appId = appId;
    m_initialized = true;
    Trace::Emit(m_world, "adsInitialized", {{"appId", appId}});
}

void Service::InitializeAdapter() {
    m_adapterInitialized = true;
    Trace::Emit(m_world, "adsAdapterInitialized");
}

void Service::Load(const std::shared_ptr<Ad>& ad, const AdRequest& request) {
    if (!m_configTried) LoadConfig();
    ad->m_request = request;
    ad->m_loaded = false;
    ad->m_loading = true;
    ++ad->m_loads;
    // A new ticket outdates any earlier load of the same ad. If tickets 4 and 5 both wait, Deliver
    // drops 4 and answers only 5. It has to be set before Decide, which copies it.
    ad->m_loadTicket = ++m_nextTicket;
    // Counts requests, not ads: Deliver takes one off for each decision, dropped ones included.
    ++m_loadsInFlight;
    m_pending.push_back(Decide(ad));
}

// The network's answer is drawn when the load is asked for, in the order
// loads are asked for, and waits for its latency of game time: nothing here
// waits on anything, and the draws repeat with the seed.
Service::Decision Service::Decide(const std::shared_ptr<Ad>& ad) {
    Decision d;
    // Held weakly, so a waiting load does not keep an ad alive that the game has let go.
    d.ad = ad;
    d.ticket = ad->m_loadTicket;
    const std::string& adUnit = ad->AdUnit();
    const UnitConfig* unit = FindUnit(adUnit);
    // A unit of another kind counts as unknown: a banner cannot be filled from an interstitial's
    // unit.
    const bool known = unit && unit->kind == ad->Kind();
    // Unscaled time, so the latency runs on while the game is paused: asked for at 12.0 with a
    // latency of 1.5, the answer is due at 13.5. Unknown units are due at once and fail at the
    // next drain.
    d.due = m_world.GetClock().unscaledTime + (known ? unit->latencySeconds : 0.0);
    if (!known) {
        d.message = "Ad unit \"" + adUnit + "\" is not one of the house network's units";
    } else if (unit->creatives.empty()) {
        d.message = "Ad unit \"" + adUnit + "\" has no creatives";
    } else {
        std::uniform_real_distribution<double> share(0.0, 1.0);
        // The draw lies from 0 up to but not including 1, so a fill rate of 1 fills and a rate of
        // 0 does not.
        d.filled = share(m_random) < unit->fillRate;
        if (d.filled) {
            // Both ends are inclusive, hence the minus one; the branch above has ruled out an
            // empty list, for which it would wrap round. This second draw is made only for filled
            // loads, so changing a fill rate also shifts the later draws.
            std::uniform_int_distribution<size_t> pick(0, unit->creatives.size() - 1);
            d.creative = unit->creatives[pick(m_random)];
        } else {
            d.message = unit->failureMessage;
        }
    }
    return d;
}

void Service::Deliver(const Decision& decision) {
    // Comes before the early returns, so that dropped decisions leave the count too.
    --m_loadsInFlight;
    std::shared_ptr<Ad> ad = decision.ad.lock();
    if (!ad || ad->m_loadTicket != decision.ticket) return; // replaced, or a newer load is on its way
    ad->m_loading = false;
    // A destroyed banner stops loading but raises neither event.
    if (ad->Kind() == AdKind::Banner && static_cast<BannerView&>(*ad).Destroyed()) return;
    if (decision.filled) {
        ad->m_loaded = true;
        ad->m_creative = decision.creative;
        // Banners have no Show: a filled load puts them on display. The newest goes last, which is
        // why the tap search runs from the back.
        if (ad->Kind() == AdKind::Banner) m_banners.push_back(std::static_pointer_cast<BannerView>(ad));
        Notify(ad, "loaded", [](Ad& a) { a.OnAdLoaded.Raise(); });
    } else {
        const std::string message = decision.message;
        Notify(ad, "failedToLoad", [message](Ad& a) { a.OnAdFailedToLoad.Raise(AdFailedToLoadEventArgs{message}); },
               {{"message", message}});
    }
}

void Service::Notify(std::shared_ptr<Ad> ad, const char* notification, std::function<void(Ad&)> raise, nlohmann::json extra) {
    // The closure owns the ad, so it lives until its handlers have run even if the game drops it
    // in between. The trace line is written before the event is raised, so whatever the handlers
    // trace comes after it.
    m_world.Service<MainThreadQueue>().Post([ad = std::move(ad), notification, raise = std::move(raise), extra = std::move(extra)]() mutable {
        extra["kind"] = ToString(ad->Kind());
        extra["unit"] = ad->AdUnit();
        extra["notification"] = notification;
        Trace::Emit("ad", std::move(extra));
        raise(*ad);
    });
}

// A refused show leaves the state as it was and raises no event; the caller learns of it only from
// the log.
void Service::Show(const std::shared_ptr<Ad>& ad) {
    if (!ad->IsLoaded()) {
        Log::Info(std::string("Ads: a ") + ToString(ad->Kind()) + " that has not loaded cannot be shown");
        return;
    }
    if (m_fullscreen) {
        Log::Info(std::string("Ads: a ") + ToString(m_fullscreen->Kind()) + " covers the screen already; this " +
                  ToString(ad->Kind()) + " is not shown");
        return;
    }
    m_fullscreen = ad;
    // The start of the rewarded video's countdown. Together with the cleared reward flag it makes
    // each show earn its reward anew.
    m_fullscreenSince = m_world.GetClock().unscaledTime;
    m_rewardGranted = false;
    PauseGame(true);
    // Shown once: a second show needs a fresh load.
    ad->m_loaded = false;
    Notify(ad, "opening", [](Ad& a) { a.OnAdOpening.Raise(); });
    if (ad->Kind() == AdKind::RewardedVideo)
        Notify(ad, "started", [](Ad& a) { static_cast<RewardBasedVideoAd&>(a).OnAdStarted.Raise(); });
}

// Zero also means that no countdown applies: no advert, an interstitial, or a reward already
// granted. With a length of 10 s, 4 s after Show, 6 remain; the clamp covers the time between the
// end and the next drain.
float Service::RewardedSecondsLeft() const {
    if (!m_fullscreen || m_fullscreen->Kind() != AdKind::RewardedVideo || m_rewardGranted) return 0.0f;
    const double left = m_rewardedSeconds - (m_world.GetClock().unscaledTime - m_fullscreenSince);
    return static_cast<float>(std::max(0.0, left));
}

// An interstitial may be closed at once, a rewarded video only after its reward has been granted.
bool Service::CloseOffered() const {
    return m_fullscreen && (m_fullscreen->Kind() == AdKind::Interstitial || m_rewardGranted);
}

// The pointers do not keep the banners alive, so use them at once and do not store them.
std::vector<const BannerView*> Service::DisplayedBanners() const {
    std::vector<const BannerView*> out;
    for (const auto& weak : m_banners)
        if (auto b = weak.lock(); b && !b->Destroyed()) out.push_back(b.get());
    return out;
}

void Service::Remove(BannerView& banner) {
    // Banners that have expired meanwhile are cleared out in the same pass.
    std::erase_if(m_banners, [&](const std::weak_ptr<BannerView>& w) {
        auto b = w.lock();
        return !b || b.get() == &banner;
    });
    // Traced in turn with the notifications already on their way.
    m_world.Service<MainThreadQueue>().Post([unit = banner.AdUnit()] {
        Trace::Emit("ad", {{"kind", "banner"}, {"unit", unit}, {"notification", "destroyed"}});
    });
}

// A phone stops a game that a full-screen advert covers, and so do we: the
// player can neither see nor move, so nothing may hunt them meanwhile. Game
// time and sound stand still; the advert's own clock is unscaled time.
void Service::PauseGame(bool pause) {
    // Hold and Release must use the same name and come in pairs: Show takes the hold and Close
    // gives it back.
    GamePause& hold = m_world.Service<GamePause>();
    if (pause) hold.Hold("advert");
    else hold.Release("advert");
}

void Service::Close() {
    // Needs an advert on screen. It is taken out first, so by the time the "closed" handlers run
    // m_fullscreen is empty and a handler may show the next one.
    std::shared_ptr<Ad> ad = std::move(m_fullscreen);
    m_fullscreen.reset();
    PauseGame(false);
    Notify(ad, "closed", [](Ad& a) { a.OnAdClosed.Raise(); });
}

bool Service::CloseFullscreen(std::string& error) {
    if (!m_fullscreen) {
        error = "no advert covers the screen";
        return false;
    }
    if (!CloseOffered()) {
        error = "the rewarded video is still playing (" + std::to_string(RewardedSecondsLeft()) + " s left); skip it instead";
        return false;
    }
    Close();
    return true;
}

// Also closes a video whose reward has been granted already; that reward is not taken back.
bool Service::SkipRewarded(std::string& error) {
    if (!m_fullscreen || m_fullscreen->Kind() != AdKind::RewardedVideo) {
        error = "no rewarded video is playing";
        return false;
    }
    Close(); // before its end: no reward
    return true;
}

void Service::OpenClick(const Ad& ad) {
    const std::string& url = ad.GetCreative().click;
    // Tested again although the list's reader does so, because SetUnit takes units that never went
    // through it. An empty address ends here as well.
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        Log::Info("Ads: the creative's click address is not http or https; nothing is opened");
        return;
    }
    Platform::OpenURL(url);
}

bool Service::TapFullscreen(std::string& error) {
    if (!m_fullscreen) {
        error = "no advert covers the screen";
        return false;
    }
    // The advert stays on screen and the game stays paused after a tap; only Close ends that.
    Notify(m_fullscreen, "leftApplication", [](Ad& a) { a.OnAdLeavingApplication.Raise(); });
    OpenClick(*m_fullscreen);
    return true;
}

bool Service::TapBanner(AdPosition position, std::string& error) {
    // From the back, so of several banners at one position the one loaded last gets the tap.
    for (auto it = m_banners.rbegin(); it != m_banners.rend(); ++it) {
        auto banner = it->lock();
        if (!banner || banner->Destroyed() || banner->Position() != position) continue;
        // A banner's tap opens its advert outside the game and comes back:
        // the browser it goes to is not ours to watch, so as far as the
        // service knows the player is back at once.
        Notify(banner, "opening", [](Ad& a) { a.OnAdOpening.Raise(); });
        Notify(banner, "leftApplication", [](Ad& a) { a.OnAdLeavingApplication.Raise(); });
        OpenClick(*banner);
        Notify(banner, "closed", [](Ad& a) { a.OnAdClosed.Raise(); });
        return true;
    }
    error = std::string("no banner is displayed at the ") + (position == AdPosition::Top ? "top" : "bottom");
    return false;
}

void Service::DrainNotifications() {
    const double now = m_world.GetClock().unscaledTime;
    if (!m_pending.empty()) {
        std::vector<Decision> due;
        std::erase_if(m_pending, [&](const Decision& d) {
            // The tolerance absorbs rounding: 0.1 + 0.2 comes out slightly above 0.3, and without
            // it a load due then would wait one more frame.
            if (d.due > now + 1e-9) return false;
            due.push_back(d);
            return true;
        });
        // After a long frame several loads may be due together. They go out by due time, not by
        // request: ticket 2 due at 1.5 comes before ticket 1 due at 2.0. Equal times fall back to
        // the ticket.
        std::stable_sort(due.begin(), due.end(), [](const Decision& a, const Decision& b) {
            return a.due != b.due ? a.due < b.due : a.ticket < b.ticket;
        });
        for (const Decision& d : due) Deliver(d);
    }
    if (m_fullscreen && m_fullscreen->Kind() == AdKind::RewardedVideo && !m_rewardGranted &&
        now - m_fullscreenSince + 1e-9 >= m_rewardedSeconds) {
        // The flag makes the grant happen once per show, and from here on CloseOffered lets the
        // player close the video.
        m_rewardGranted = true;
        // Looked up now, not when the ad was loaded, so a unit changed meanwhile pays its new
        // reward; a unit that is gone pays the default.
        const UnitConfig* unit = FindUnit(m_fullscreen->AdUnit());
        const Reward reward = unit ? unit->reward : Reward{};
        Notify(m_fullscreen, "rewarded",
               [reward](Ad& a) { static_cast<RewardBasedVideoAd&>(a).OnAdRewarded.Raise(reward); },
               {{"rewardType", reward.Type}, {"amount", reward.Amount}});
    }
}

Service::Rect Service::CreativeRect(Vector2 screen) {
    // The margin follows the shorter side: a screen of 1000 by 500 gives 30, and so a rectangle of
    // 940 by 440.
    const float margin = std::min(screen.x, screen.y) * 0.06f;
    return {margin, margin, screen.x - 2 * margin, screen.y - 2 * margin};
}

Service::Rect Service::CloseButtonRect(Vector2 screen) {
    // Never smaller than 44, however small the screen. At 1000 by 500 the side is 50 and the
    // margin 15, which puts the corner at (935, 435), at the top right because y grows upwards.
    const float side = std::max(44.0f, std::min(screen.x, screen.y) * 0.1f);
    const float margin = std::min(screen.x, screen.y) * 0.03f;
    return {screen.x - margin - side, screen.y - margin - side, side, side};
}

Service::Rect Service::BannerRect(const BannerView& banner, Vector2 screen) {
    // Banner sizes are in points; a phone's screen has about 360 of them across its short side.
    const float scale = std::max(1.0f, std::min(screen.x, screen.y) / 360.0f);
    // For a 320 by 50 banner on a screen of 720 by 1280 the scale is 2: 640 by 100, centred at x =
    // 40, and at y = 1180 when on top. The width is held to the screen's; the height is not.
    const float width = std::min(screen.x, static_cast<float>(banner.Size().width) * scale);
    const float height = static_cast<float>(banner.Size().height) * scale;
    const float y = banner.Position() == AdPosition::Top ? screen.y - height : 0.0f;
    return {(screen.x - width) * 0.5f, y, width, height};
}

void Service::DeliverPointers() {
    const auto banners = DisplayedBanners();
    // With nothing to catch, the input is left untouched. Presses still held count as something:
    // their release must be swallowed even after the advert has gone.
    if (!m_fullscreen && banners.empty() && m_pressed.empty()) return;
    const Vector2 screen = Input::ScreenSize();
    std::vector<PointerSample> passOn;
    // Takes the samples out of the input, so whatever is not ours has to be pushed back at the end
    // or the UI would lose it.
    for (const PointerSample& s : Input::TakePointers()) {
        const bool pressed = std::find(m_pressed.begin(), m_pressed.end(), s.id) != m_pressed.end();
        const BannerView* hitBanner = nullptr;
        for (const BannerView* b : banners)
            if (BannerRect(*b, screen).Contains(s.position)) hitBanner = b;
        switch (s.phase) {
        case PointerSample::Phase::Down:
            // A press that lands on an advert belongs to it until released, wherever the pointer
            // moves; the UI sees none of it.
            if (m_fullscreen || hitBanner) m_pressed.push_back(s.id);
            else passOn.push_back(s);
            break;
        case PointerSample::Phase::Move:
            // Under a full-screen advert, moves are dropped even for pointers pressed before it
            // opened.
            if (!pressed && !m_fullscreen) passOn.push_back(s);
            break;
        case PointerSample::Phase::Up: {
            if (!pressed) {
                if (!m_fullscreen) passOn.push_back(s);
                break;
            }
            // Released before acting on it, so the id is free for the next press.
            std::erase(m_pressed, s.id);
            std::string ignored;
            if (m_fullscreen) {
                // The button overlaps the creative's corner, so it is tested first. Until closing
                // is offered, a release in that overlap counts as a tap on the creative.
                if (CloseOffered() && CloseButtonRect(screen).Contains(s.position)) Close();
                else if (CreativeRect(screen).Contains(s.position)) TapFullscreen(ignored);
            } else if (hitBanner) {
                // Counts only when the pointer is let go over a banner; sliding off one before the
                // release cancels the tap.
                TapBanner(hitBanner->Position(), ignored);
            }
            break;
        }
        }
    }
    // What was not ours goes on to the UI, in its order.
    for (const PointerSample& s : passOn) Input::PushPointer(s);
}

} // namespace Engine::HouseAds
