/*
 * Turns game events into named events with text parameters and hands them to the attribution SDK.
 * Initialize configures and starts that SDK from the settings asset, and the login, level and
 * purchase calls then funnel through TrackingEvent. The four conversion and app-open callbacks run
 * the other way, from the SDK into its log, and are requested only when GetConversionData is set.
 */
#include "services/AttributionController.h"

#include <charconv>

#include "platform/FloatChars.h"
#include "services/GameSetting.h"

namespace VexorLab {

// The text runs from buf to end with no terminator, so both pointers build the string; 4.99f gives
// "4.99", where std::to_string would give "4.990000". A failed conversion yields "0".
std::string AttributionController::FloatText(float value) {
    char buf[32];
    const auto [end, ec] = eng::ToChars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void AttributionController::Initialize(const GameSetting* gameSetting) {
    // Null settings or an absent SharedInfo leave both ids empty, and the SDK is still initialised
    // and started.
    const GameSettingSharedInfo* shared = gameSetting && gameSetting->SharedInfo ? &*gameSetting->SharedInfo : nullptr;
    const std::string devKey = shared ? shared->attributionDevKey : "";
    const std::string appId = shared ? shared->itunesAppID : "";
    eng::AttributionSdk& sdk = eng::AttributionSdk::Get();
    // Both flags are read only during this call, so set them beforehand.
    sdk.SetDebugLog(IsDebug);
    sdk.Init(devKey, appId, GetConversionData ? this : nullptr);
    sdk.Start();
}

void AttributionController::LoginEvent() { TrackingEvent("af_login", std::nullopt); }

void AttributionController::LevelEvent(int level, int userScore) {
    TrackingEvent("af_level_achieved",
                  eng::EventValues{{"af_level", std::to_string(level)}, {"af_score", std::to_string(userScore)}});
}

void AttributionController::PurchaseEvent(float revenue, float price, const std::string& currency,
                                          const std::string& content_id, int quantity, const std::string& content_type,
                                          const std::string& order_id, const std::string& receipt_id) {
    // Revenue goes out as the caller gave it, never computed from price and quantity.
    eng::EventValues values{{"af_revenue", FloatText(revenue)},
                            {"af_price", FloatText(price)},
                            {"af_currency", currency},
                            {"af_content_id", content_id},
                            {"af_quantity", std::to_string(quantity)}};
    // Empty optional texts are left out, so a call with just the four required arguments sends
    // five pairs.
    if (!content_type.empty()) values.emplace_back("af_content_type", content_type);
    if (!order_id.empty()) values.emplace_back("af_order_id", order_id);
    if (!receipt_id.empty()) values.emplace_back("af_receipt_id", receipt_id);
    TrackingEvent("af_purchase", values);
}

void AttributionController::TrackingEvent(const std::string& key, const std::optional<eng::EventValues>& eventValues) {
    eng::AttributionSdk::Get().SendEvent(key, eventValues);
}

// Despite its name, error also carries the payload of successful callbacks.
void AttributionController::AttributionLog(const std::string& message, const std::string& error) {
    eng::AttributionSdk::Get().WriteLog(message, error);
}

void AttributionController::onConversionDataSuccess(const std::string& conversionData) {
    AttributionLog("didReceiveConversionData", conversionData);
    (void)eng::AttributionSdk::ParseCallbackData(conversionData);
}

void AttributionController::onConversionDataFail(const std::string& error) {
    AttributionLog("didReceiveConversionDataWithError", error);
}

void AttributionController::onAppOpenAttribution(const std::string& attributionData) {
    AttributionLog("onAppOpenAttribution", attributionData);
    (void)eng::AttributionSdk::ParseCallbackData(attributionData);
}

void AttributionController::onAppOpenAttributionFailure(const std::string& error) {
    AttributionLog("onAppOpenAttributionFailure", error);
}

}  // namespace VexorLab
