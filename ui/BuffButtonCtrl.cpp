/*
 * Fills in a buff button's level, price and icons. Awake stores the price text's colour and
 * SetPrice puts it back whenever the price is within reach, so Awake must come first. Widgets that
 * are not set are skipped.
 */
#include "ui/BuffButtonCtrl.h"

#include "data/GameDataManager.h"
#include "library/GameUtility.h"

void BuffButtonCtrl::Awake() {
    // The scene's price colour is the affordable colour; red marks a price out of reach.
    if (eng::Text* price = TxtPrice.get()) InitialPriceTextColor = price->color;
}

void BuffButtonCtrl::Enable(bool enable) { gameObject()->SetActive(enable); }

void BuffButtonCtrl::SetLevel(int level, bool isMax) {
    if (eng::Text* txt = TxtLevel.get()) txt->text = isMax ? "MAX" : "Lv." + GameUtility::GetCommaThreeDigits(level);
}

// A free buff shows the ads icon in place of the gold one, and a price of zero or less shows as a
// dash.
void BuffButtonCtrl::SetPrice(int price, bool isFree) {
    if (eng::Text* txt = TxtPrice.get()) {
        if (isFree) {
            txt->text = "FREE";
        } else if (price <= 0) {
            txt->text = "-";
        } else {
            txt->text = GameUtility::GetCommaThreeDigits(price);
        }
        const GameDataManager* data = GameDataManager::Instance();
        // Without a data manager the gold is unknown, so anything not free is shown in red.
        const bool affordable = isFree || (data && data->Gold() >= price);
        txt->color = affordable ? InitialPriceTextColor : eng::Color::Red();
    }
    if (eng::GameObject* gold = GoGoldIcon.get()) gold->SetActive(!isFree);
    if (eng::GameObject* ads = GoAdsIcon.get()) ads->SetActive(isFree);
}
