// Our own ads service, with mediation: one network that serves the game's
// own creatives from assets/ads/ (a picture and a click address each).
//
// Its shape is the one the game's ads code relies on: initialise with an
// app id, initialise the partner network's adapter, interstitials, the one
// shared rewarded video, banners at the top or bottom, requests built with
// the child-directed flag, and notifications (loaded, failed to load with a
// message, opening, closed, leaving the application; the rewarded video also
// started and rewarded, with a reward type and amount).
//
// A JSON mediation config (assets/ads/mediation.json) sets, per ad unit, its
// kind, fill rate, load latency, failure message and creatives; units meant
// for test mode are named "house-test-...". A load is decided when it is
// asked for (a draw of the service's seeded random source) and answered
// once its latency has passed; its notification, and every other one,
// reaches the handlers on the main thread through the MainThreadQueue, each
// one a trace line ("ad"). Latencies count unscaled game time and nothing
// waits on a thread, so headless runs repeat exactly.
//
// On screen (drawn by the windowed renderer): an interstitial covers the
// screen with a close button; the rewarded video plays a creative for its
// length with a countdown, then grants its reward and offers its close
// button; banners sit at the top or bottom edge. Taps on a creative open its
// click address, only when it is http or https, through the platform's opener.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Engine {
class Texture;
}

namespace Engine::HouseAds {

struct AdRequest {
    bool childDirectedSet = false;
    bool tagForChildDirectedTreatment = false;
    class Builder;
};

class AdRequest::Builder {
public:
    Builder& TagForChildDirectedTreatment(bool value) {
        m_request.childDirectedSet = true;
        m_request.tagForChildDirectedTreatment = value;
        return *this;
    }
    AdRequest Build() const { return m_request; }

private:
    AdRequest m_request;
};

struct AdFailedToLoadEventArgs {
    std::string Message;
};

struct Reward {
    std::string Type;
    double Amount = 0.0;
};

enum class AdPosition { Top, Bottom };
enum class AdKind { Interstitial, RewardedVideo, Banner };
const char* ToString(AdKind kind);

struct AdSize {
    int width = 320;
    int height = 50;
    static const AdSize Banner;
};

struct Creative {
    std::string image; // under assets/
    std::string click; // opened on a tap (http or https only)
};

struct UnitConfig {
    AdKind kind = AdKind::Interstitial;
    double fillRate = 1.0;       // 0..1: the share of loads that fill
    double latencySeconds = 0.5; // from the request to its notification
    std::string failureMessage = "No fill";
    std::vector<Creative> creatives;
    Reward reward{"continue", 1.0};
};

// Reads one unit's keys over `unit` (those absent keep their value).
bool ReadUnit(const nlohmann::json& j, UnitConfig& unit, std::string& error);

// The mediation config, a data asset: every ad unit of the house network.
class MediationConfig final : public Asset {
public:
    std::map<std::string, UnitConfig> units;
    bool Read(const nlohmann::json& document, std::string& error) override;
};

class Service;

// What every advert shares: its unit, its notifications and its state.
class Ad {
public:
    virtual ~Ad() = default;
    Event<void()> OnAdLoaded;
    Event<void(AdFailedToLoadEventArgs)> OnAdFailedToLoad;
    Event<void()> OnAdOpening;
    Event<void()> OnAdClosed;
    Event<void()> OnAdLeavingApplication;

    AdKind Kind() const { return m_kind; }
    const std::string& AdUnit() const { return m_adUnit; }
    bool IsLoaded() const { return m_loaded; }
    const Creative& GetCreative() const { return m_creative; }
    const AdRequest& LastRequest() const { return m_request; }
    int Loads() const { return m_loads; }

protected:
    Ad(AdKind kind, std::string adUnit) : m_kind(kind), m_adUnit(std::move(adUnit)) {}
    friend class Service;
    AdKind m_kind;
    std::string m_adUnit;
    bool m_loaded = false;
    bool m_loading = false;
    Creative m_creative;
    AdRequest m_request;
    int m_loads = 0;
    uint64_t m_loadTicket = 0; // a newer load makes an older answer stale
};

class InterstitialAd final : public Ad, public std::enable_shared_from_this<InterstitialAd> {
public:
    explicit InterstitialAd(std::string adUnit) : Ad(AdKind::Interstitial, std::move(adUnit)) {}
    void LoadAd(const AdRequest& request);
    void Show();
    void Destroy();
};

class BannerView final : public Ad, public std::enable_shared_from_this<BannerView> {
public:
    BannerView(std::string adUnit, AdSize size, AdPosition position)
        : Ad(AdKind::Banner, std::move(adUnit)), m_size(size), m_position(position) {}
    // A banner that loads is displayed at once.
    void LoadAd(const AdRequest& request);
    void Destroy();
    AdPosition Position() const { return m_position; }
    AdSize Size() const { return m_size; }
    bool Destroyed() const { return m_destroyed; }
    int DestroyCalls() const { return m_destroyCalls; }

private:
    friend class Service;
    AdSize m_size;
    AdPosition m_position;
    bool m_destroyed = false;
    int m_destroyCalls = 0;
};

class RewardBasedVideoAd final : public Ad, public std::enable_shared_from_this<RewardBasedVideoAd> {
public:
    RewardBasedVideoAd() : Ad(AdKind::RewardedVideo, std::string()) {}
    // The world's one shared rewarded video.
    static std::shared_ptr<RewardBasedVideoAd> Instance();
    Event<void()> OnAdStarted;
    Event<void(Reward)> OnAdRewarded;
    void LoadAd(const AdRequest& request, const std::string& adUnit);
    void Show();
};

// Initialising the service with an app id, and the partner's adapter.
struct MobileAds {
    static void Initialize(const std::string& appId);
};
struct HouseNetworkAdapter {
    static void Initialize();
};

class Service final : public WorldService {
public:
    explicit Service(World& world);
    ~Service() override;
    static Service& Get();

    // ---- Set-up -----------------------------------------------------------
    // Reads the mediation config (assets/ads/mediation.json by default);
    // false with the reason logged when it cannot.
    bool LoadConfig(const std::string& assetPath = "ads/mediation.json");
    // Adds or replaces one unit (tests, scenario devices).
    void SetUnit(const std::string& adUnit, UnitConfig unit);
    const UnitConfig* FindUnit(const std::string& adUnit) const;
    void SetSeed(uint32_t seed);
    void SetRewardedSeconds(float seconds) { m_rewardedSeconds = seconds; }
    float RewardedSeconds() const { return m_rewardedSeconds; }

    const std::string& AppId() const { return m_appId; }
    bool Initialized() const { return m_initialized; }
    bool AdapterInitialized() const { return m_adapterInitialized; }

    // ---- What is on screen --------------------------------------------------
    // The interstitial or rewarded video covering the screen, or none.
    const Ad* Fullscreen() const { return m_fullscreen.get(); }
    // Seconds left of the rewarded video (0 once its reward is granted).
    float RewardedSecondsLeft() const;
    bool CloseOffered() const;
    // The banners displayed now, oldest first.
    std::vector<const BannerView*> DisplayedBanners() const;

    // Where things sit on a screen of `screen` pixels (origin bottom left).
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    };
    static Rect CreativeRect(Vector2 screen);
    static Rect CloseButtonRect(Vector2 screen);
    static Rect BannerRect(const BannerView& banner, Vector2 screen);

    // ---- What the player does (pointer taps, scenario steps) ----------------
    // False with `error` set when there is nothing to do it to.
    bool CloseFullscreen(std::string& error);
    bool SkipRewarded(std::string& error);
    bool TapFullscreen(std::string& error);
    bool TapBanner(AdPosition position, std::string& error);

    // ---- The frame ----------------------------------------------------------
    void DrainNotifications() override; // due loads, the rewarded countdown
    void DeliverPointers() override;    // taps on adverts, before the UI's
    int Order() const override { return -10; }

    // Loads asked for whose answer has not been delivered yet.
    int LoadsInFlight() const { return m_loadsInFlight; }
    std::shared_ptr<RewardBasedVideoAd> SharedRewardedVideo();

    // Used by the adverts.
    void Initialize(const std::string& appId);
    void InitializeAdapter();
    void Load(const std::shared_ptr<Ad>& ad, const AdRequest& request);
    void Show(const std::shared_ptr<Ad>& ad);
    void Remove(BannerView& banner);

    // A load decided, waiting for its due time.
    struct Decision {
        std::weak_ptr<Ad> ad;
        uint64_t ticket = 0;
        double due = 0.0; // unscaled game time
        bool filled = false;
        std::string message;
        Creative creative;
    };

private:
    Decision Decide(const std::shared_ptr<Ad>& ad);
    void Notify(std::shared_ptr<Ad> ad, const char* notification, std::function<void(Ad&)> raise,
                nlohmann::json extra = nlohmann::json::object());
    void Deliver(const Decision& decision);
    void Close();
    void PauseGame(bool pause);
    void OpenClick(const Ad& ad);

    World& m_world;
    std::mt19937 m_random{20231224u};
    std::map<std::string, UnitConfig> m_units;
    bool m_configTried = false;
    std::string m_appId;
    bool m_initialized = false;
    bool m_adapterInitialized = false;
    std::shared_ptr<RewardBasedVideoAd> m_sharedRewarded;
    std::shared_ptr<Ad> m_fullscreen;
    double m_fullscreenSince = 0.0;
    bool m_rewardGranted = false;
    float m_rewardedSeconds = 10.0f;
    std::vector<std::weak_ptr<BannerView>> m_banners;
    std::vector<Decision> m_pending; // decided, waiting for their due time
    uint64_t m_nextTicket = 0;
    int m_loadsInFlight = 0;
    std::vector<int> m_pressed; // pointers that went down on an advert
};

} // namespace Engine::HouseAds
