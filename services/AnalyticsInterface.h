#pragma once
// One analytics back end on the analytics manager's object. Operations a back end does not
// support do nothing.
#include <string>

#include "platform/Component.h"

namespace VexorLab {

class GameSetting;

class AnalyticsInterface : public eng::Behaviour {
public:
    virtual void Initialize(const GameSetting* gameSetting) = 0;
    virtual void LoginEvent() = 0;
    virtual void LevelEvent(int level, int userScore = 0) = 0;
    virtual void PurchaseEvent(float revenue, float price, const std::string& currency, const std::string& content_id,
                               int quantity = 1, const std::string& content_type = "", const std::string& order_id = "",
                               const std::string& receipt_id = "") = 0;
    virtual void AdStartTimerEvent(const std::string& placementId) = 0;
    virtual void AdPauseTimerEvent(const std::string& placementId) = 0;
    virtual void AdResumeTimerEvent(const std::string& placementId) = 0;
};

}  // namespace VexorLab
