#pragma once
// How the simulated ad networks behave, so that every path of the game's ads can be played: whether
// requests are filled, how long answers take, how long ads stay on screen.
#include <cstdint>
#include <string>
#include <string_view>

namespace cb {

// Fill: requests get ads (at fillRate). NoFill: the network answers that it has none. Offline: no
// network at all; the second video network cannot start either.
enum class AdFill { Fill, NoFill, Offline };

bool parseAdFill(std::string_view text, AdFill* out);
const char* adFillName(AdFill fill);

struct AdSimulation {
    AdFill fill = AdFill::Fill;
    // With Fill, the share of requests that get an ad; the others answer "No fill".
    float fillRate = 1;
    // From a request (or the second network's start) to its answer, in seconds of frame time.
    float loadSeconds = 1;
    // An interstitial closes by itself after this long; 0: it waits for its close button (the
    // desktop build, where a player is there to press it).
    float interstitialSeconds = 3;
    // The countdown of a rewarded video and of the second network's ad.
    float videoSeconds = 5;
    double rewardAmount = 10;
    std::string rewardType = "coins";
    // Seeds the fill-rate draws (the game's own random numbers are left alone).
    std::int32_t seed = 1;
    // The SDK's worker runs the answers that fall due within the frame that moves its clock, so they
    // reach the game at the same point of every run. Off: the worker answers on its own time.
    bool lockStep = true;
};

// The messages of failed loads.
inline constexpr const char* kAdNoFill = "No fill";
inline constexpr const char* kAdNetworkError = "Network error";
inline constexpr const char* kAdNoAdUnit = "No ad unit id";

}  // namespace cb
