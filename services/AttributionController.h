#pragma once
// The attribution back end: fixed event names and parameter keys, sent through the
// attribution SDK; also its conversion-data listener when asked to be.
#include <map>
#include <optional>
#include <string>

#include "platform/analytics/AnalyticsSdks.h"
#include "services/AnalyticsInterface.h"

namespace VexorLab {

class AttributionController : public AnalyticsInterface, public eng::IConversionDataListener {
public:
    bool IsDebug = false;
    bool GetConversionData = false;

    void Initialize(const GameSetting* gameSetting) override;
    void LoginEvent() override;
    void LevelEvent(int level, int userScore = 0) override;
    void PurchaseEvent(float revenue, float price, const std::string& currency, const std::string& content_id,
                       int quantity = 1, const std::string& content_type = "", const std::string& order_id = "",
                       const std::string& receipt_id = "") override;
    void AdStartTimerEvent(const std::string&) override {}
    void AdPauseTimerEvent(const std::string&) override {}
    void AdResumeTimerEvent(const std::string&) override {}

    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;

    // The float's default decimal text: the shortest that reads back as the same float.
    static std::string FloatText(float value);

private:
    void TrackingEvent(const std::string& key, const std::optional<eng::EventValues>& eventValues);
    void AttributionLog(const std::string& message, const std::string& error);
};

}  // namespace VexorLab
