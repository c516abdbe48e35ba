#pragma once
// The view of one buff upgrade button: level, price and which price icon shows.
#include "platform/Presentation.h"
#include "platform/World.h"

class BuffButtonCtrl : public eng::Behaviour {
public:
    eng::Ref<eng::Text> TxtLevel;
    eng::Ref<eng::Text> TxtPrice;
    eng::Ref<eng::GameObject> GoGoldIcon;
    eng::Ref<eng::GameObject> GoAdsIcon;

    void Enable(bool enable);
    void SetLevel(int level, bool isMax);
    void SetPrice(int price, bool isFree);
    eng::Color GetInitialPriceTextColor() const { return InitialPriceTextColor; }

protected:
    void Awake() override;

private:
    eng::Color InitialPriceTextColor = eng::Color::White();
};
