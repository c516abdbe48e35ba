/*
 * Holds compile-time numbers for obstacles, the visible floor band, effects, rewards and timing in
 * stage play.
 */
#pragma once
// Tuning constants of stage play.
struct GameConfig {
    static constexpr float ObstacleGenChanceWithCurve = 0.5f;
    static constexpr float ObstacleGenChanceWithCurvePattern = 0.8f;
    static constexpr float ObstacleGenChanceWithoutCurve = 0.2f;
    static constexpr int UpperFloorCountAroundUnit = 5;
    // The least upward view in electric mode; GetUpperFloorCount widens it when the stage record
    // spaces electric floors further apart.
    static constexpr int UpperFloorCountAroundUnitAtElectricMode = 9;
    static constexpr int LowerFloorCountAroundUnit = 4;
    static constexpr int MustHaveNextRoadDataCount = 10;
    static constexpr float FxElectricSurfaceValueStart = 10.f;
    static constexpr float FxElectricSurfaceValueEnd = 500.f;
    static constexpr float TurnderWarningDuration = 1.f;
    static constexpr int StageFailCountForSkip = 0;
    static constexpr float StageLimitTimeTicTokAlertDuration = 10.f;
    static constexpr float LuckyExtraRewardChance = 0.2f;
    static constexpr float LuckyExtraRewardValue = 0.5f;
    // Together with RoadDisappearDuration this sizes the pools: 0.5 / 0.15 rounds up to 4 falling
    // floors, plus 1.
    static constexpr float JumpDuration = 0.15f;
    static constexpr float RaceDetectDuration = 0.8f;
    static constexpr float RoadAppearDuration = 0.15f;
    static constexpr float RoadDisappearDuration = 0.5f;
};
