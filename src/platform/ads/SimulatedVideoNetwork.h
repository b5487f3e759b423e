#pragma once
// The simulated second video network: it starts after the simulated latency (never when offline or
// without a game id) and then has its default ad to show, one full-screen ad at a time.
#include <atomic>
#include <memory>
#include <string>

#include "platform/ads/AdSdk.h"

namespace cb {

class SimulatedAds;

class SimulatedVideoNetwork final : public VideoAdNetwork {
  public:
    explicit SimulatedVideoNetwork(SimulatedAds& ads);
    void initialize(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return started_->load(); }
    void show() override;

  private:
    SimulatedAds& ads_;
    bool initializing_ = false;
    bool testMode_ = false;
    std::shared_ptr<std::atomic<bool>> started_;
};

}  // namespace cb
