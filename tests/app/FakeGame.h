/*
 * Simulates a run frame by frame behind the HeadlessGame interface. The constructor derives the
 * rules from the stage number and generates the road; PressStart opens the run, Press stores one
 * tap, and Step applies it and moves the clock, deadline and opponents. State that bots may see
 * lives in the view, and End freezes the first verdict for Outcome and CollectReward. Randomness
 * comes from one seeded generator, so equal requests with equal input replay equally.
 */
#pragma once
// A small stand-in for the real stage with the same rules of the game in miniature: a road
// with one right side per floor, electrified runs between safe floors, strikes on a timer,
// a dropping deadline, a fleeing enemy, sheep and racers. It lets the bots, the play loop and
// the commands be checked without the full game.
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "app/commands/HeadlessGame.h"
#include "platform/Random.h"

namespace fake {

// Mode repeats every 5 stages and theme every 7, so they drift apart: stage 8 has mode index 7 % 5
// = 2, Race, and theme 1 + 7 % 7 = 1. Fields a mode does not set keep their defaults.
inline StageRules RulesFor(int stage) {
    StageRules r;
    r.stage = stage;
    r.theme = 1 + (stage - 1) % 7;
    switch ((stage - 1) % 5) {
        case 0:
            r.mode = eStageMode::Chaser;
            r.dropStartDelay = 4.f;
            r.dropInterval = 0.45f;
            r.enemyJumpIntervalMin = 0.45f;
            r.enemyJumpIntervalMax = 0.55f;
            break;
        case 1:
            r.mode = eStageMode::Shepherd;
            r.enemyCount = 3;
            r.enemyJumpIntervalMin = r.enemyJumpIntervalMax = 0.5f;
            break;
        case 2:
            r.mode = eStageMode::Race;
            r.goalFloor = 60;
            r.enemyCount = 3;
            r.enemyJumpIntervalMin = 0.26f;
            r.enemyJumpIntervalMax = 0.32f;
            break;
        case 3:
            r.mode = eStageMode::Electric;
            r.goalFloor = 40;
            r.elecInterval = 3.3f;
            r.elecDistMin = 1;
            r.elecDistMax = 3;
            break;
        default:
            r.mode = eStageMode::GoldBonus;
            r.goalFloor = 50;
            r.dropStartDelay = 3.5f;
            r.dropInterval = 0.4f;
            break;
    }
    return r;
}

class FakeGame : public HeadlessGame, public FloorSource {
public:
    // Stage rules cycle through the five modes; stage numbers past `stages` wrap.
    FakeGame(const RunRequest& request, int stages) : random_(request.seed) {
        // Zero or a negative stage means stage 1. With 10 stages, stage 12 borrows the rules of
        // (12 - 1) % 10 + 1 = 2 but still reports itself as 12. The count must be positive, since
        // it is a divisor.
        const int stage = request.stage > 0 ? request.stage : 1;
        rules_ = RulesFor((stage - 1) % stages + 1);
        rules_.stage = stage;
        view_.rules = rules_;
        // The view points back into this object, so the pointer has to be renewed whenever the
        // object's contents are replaced, as ContinueToLobby does.
        view_.road = this;
        view_.limitTime = rules_.mode == eStageMode::Shepherd ? 45 : rules_.mode == eStageMode::Electric ? 60 : 0;
        view_.remainThunder = rules_.elecInterval;
        // Needs the rules in place, because Generate reads the mode and goal. Twelve floors past
        // the goal leave room to look ahead; modes without a goal start with a longer road.
        Generate(rules_.goalFloor > 0 ? rules_.goalFloor + 12 : 400);
        if (rules_.mode == eStageMode::Chaser) view_.enemyFloor = 12;
        if (rules_.mode == eStageMode::Shepherd)
            for (int i = 0; i < rules_.enemyCount; ++i) view_.freeSheepFloors.push_back(8 + 5 * i);
        if (rules_.mode == eStageMode::Race)
            for (int i = 0; i < rules_.enemyCount; ++i) {
                // Racers start on floors 1, 2 and 3. The wait list runs parallel to the floor list
                // by index, and a wait of 0 lets each racer jump on the first step after the clock
                // starts.
                view_.racerFloors.push_back(1 + i);
                racerWait_.push_back(0.f);
            }
    }

    // Returns null for a floor not generated yet. Map nodes stay put on insertion, so a pointer
    // handed out remains valid while the road grows.
    const RoadFloorData* FloorAt(int floor) const override {
        auto it = floors_.find(floor);
        return it == floors_.end() ? nullptr : &it->second;
    }

    const StageRules& Rules() const override { return rules_; }
    int Gold() const override { return gold_; }
    void PressStart() override { view_.running = true; }
    // Holds a single tap until the next Step; a second press before then replaces the first. A
    // pointer tap exactly in the middle of the screen counts as left.
    void Press(const Tap& tap) override {
        pending_ = true;
        pendingRight = tap.via == Tap::Via::Pointer ? tap.position.x > view_.screenWidth * 0.5f : tap.right;
    }
    // Advances one frame. The strike comes before the tap, so a tap queued for the same frame is
    // too late to escape it. The countdown to the strike also runs before the start and before the
    // first jump, unlike the play clock.
    void Step() override {
        const float dt = kFrameDt;
        ++frames;
        if (rules_.mode == eStageMode::Electric) Thunder(dt);
        if (!view_.running) return;
        if (pending_) {
            pending_ = false;
            Jump(pendingRight);
        }
        // Checked again because the jump may just have ended the run.
        if (!view_.running) return;
        // The first jump starts the clock, so time limit, deadline and opponents wait for the
        // player.
        if (!view_.clockStarted) return;
        view_.playingTime += dt;
        if (view_.limitTime > 0 && view_.playingTime >= view_.limitTime) End(false);
        // Floor n falls at the start delay plus n intervals: in Chaser, floor 2 goes at 4 + 0.45 *
        // 2 = 4.9 seconds. A player still on that floor or below it loses. At most one floor falls
        // per step.
        if (rules_.dropInterval > 0.f &&
            view_.playingTime >= rules_.dropStartDelay + rules_.dropInterval * view_.deadlineFloor) {
            if (view_.deadlineFloor >= view_.playerFloor) End(false);
            ++view_.deadlineFloor;
        }
        Opponents(dt);
    }
    const GameView& View() override { return view_; }
    RunEnd Outcome() const override {
        RunEnd e;
        e.success = success_;
        e.coins = coins_;
        e.sheepCaught = view_.sheepCaught;
        // Rank counts racers strictly ahead, so a tie favours the player: at floor 60 against 58,
        // 59 and 60 the rank is 1.
        if (rules_.mode == eStageMode::Race)
            e.rank = 1 + static_cast<int>(std::count_if(view_.racerFloors.begin(), view_.racerFloors.end(),
                                                        [&](int r) { return r > view_.playerFloor; }));
        return e;
    }
    int CollectReward() override {
        // GoldBonus pays no stage reward; its gold was already added coin by coin in Jump.
        if (success_ && rules_.mode != eStageMode::GoldBonus) gold_ += 100;
        return 0;
    }
    void ContinueToLobby() override {
        // A win moves on to the next stage and a loss repeats this one. Stage, gold and the next
        // seed must be read before the assignment below, which overwrites all of them and also
        // resets the probe counters.
        const int stage = success_ ? rules_.stage + 1 : rules_.stage;
        const int gold = gold_;
        RunRequest next;
        next.stage = stage;
        next.seed = random_.NextU32();
        *this = FakeGame(next, 1000);
        // The assignment copied a pointer to the temporary game, which is gone by now.
        view_.road = this;
        gold_ = gold;
    }
    void ExtendRoadTo(int floor) override { Generate(floor + 15); }
    // The map is ordered by floor number, so the list comes out from floor 0 upwards.
    std::vector<RoadFloorData> Floors() const override {
        std::vector<RoadFloorData> out;
        for (const auto& [f, d] : floors_) out.push_back(d);
        return out;
    }

    // Test probes.
    int frames = 0;
    int wrongTaps = 0;
    int strikesSurvived = 0;
    bool killedByStrike = false;
    bool pendingRight = false;

private:
    FakeGame& operator=(FakeGame&&) = default;
    FakeGame(FakeGame&&) = default;

    // Appends floors up to and including the given one and does nothing if they exist already. The
    // last position and the unfinished electric run are kept in members, so a road grown in steps
    // joins up.
    void Generate(int last) {
        while (lastFloor_ < last) {
            ++lastFloor_;
            const bool right = random_.Value() < 0.5f;
            const bool obstacle = random_.Value() < 0.3f;
            RoadFloorData d;
            d.Floor = lastFloor_;
            d.RoadPos = pos_;
            // One side gets the road and the other is an obstacle or empty, so there is exactly
            // one right tap per floor.
            d.NextRight = right ? eRoadType::Road : obstacle ? eRoadType::Obstacle : eRoadType::None;
            d.NextLeft = right ? (obstacle ? eRoadType::Obstacle : eRoadType::None) : eRoadType::Road;
            // When the count runs out, one floor stays safe and a new count is drawn. A draw of 2
            // at floor 0 leaves 0 safe, electrifies 1 and 2 and makes 3 safe again. The goal floor
            // stays out of the pattern and is not electrified.
            if (rules_.mode == eStageMode::Electric && lastFloor_ != rules_.goalFloor) {
                if (elecFree_ >= 1) {
                    d.IsElecRoad = true;
                    --elecFree_;
                } else {
                    elecFree_ = random_.Range(rules_.elecDistMin, rules_.elecDistMax + 1);
                }
            }
            if (rules_.mode == eStageMode::GoldBonus && lastFloor_ >= 1 && lastFloor_ < rules_.goalFloor)
                d.ItemType = eItemType::Coin;
            floors_[lastFloor_] = d;
            pos_ = d.GetNextFloorPos();
        }
    }
    void Jump(bool right) {
        // A tap made while the player is locked is dropped, not kept for later, since Step has
        // already cleared it.
        if (view_.playerLocked) return;
        const RoadFloorData& d = floors_.at(view_.playerFloor);
        const bool ok = (right ? d.NextRight : d.NextLeft) == eRoadType::Road;
        view_.clockStarted = true;
        // The floor goes up before the tap is judged, so a losing jump also counts as a floor. The
        // early return below keeps it from earning coins or a win.
        ++view_.playerFloor;
        if (!ok) {
            ++wrongTaps;
            End(false);
            return;
        }
        if (floors_.at(view_.playerFloor).ItemType == eItemType::Coin) {
            ++coins_;
            gold_ += 5;
        }
        // Keeps 20 floors ahead of the player, which the at() lookups depend on, since they throw
        // for a missing floor.
        Generate(view_.playerFloor + 20);
        if (rules_.goalFloor > 0 && view_.playerFloor == rules_.goalFloor) End(true);
        // In Chaser, drawing level with the enemy is enough to win.
        if (view_.enemyFloor >= 0 && view_.playerFloor >= view_.enemyFloor) End(true);
        Catch();
    }
    // Takes the sheep on the player's floor or below. The count has to be added before erase,
    // while the tail still measures how many were caught.
    void Catch() {
        auto& s = view_.freeSheepFloors;
        const auto caught = std::remove_if(s.begin(), s.end(), [&](int f) { return f <= view_.playerFloor; });
        view_.sheepCaught += static_cast<int>(s.end() - caught);
        s.erase(caught, s.end());
        if (rules_.mode == eStageMode::Shepherd && s.empty()) End(true);
    }
    void Opponents(float dt) {
        if (view_.enemyFloor >= 0) {
            enemyWait_ -= dt;
            if (enemyWait_ <= 0.f) {
                ++view_.enemyFloor;
                enemyWait_ = rules_.enemyJumpIntervalMin;
            }
        }
        sheepWait_ -= dt;
        if (sheepWait_ <= 0.f && !view_.freeSheepFloors.empty()) {
            for (int& f : view_.freeSheepFloors) ++f;
            // The flock moves up together and shares one timer, while racers have a timer each.
            sheepWait_ = rules_.enemyJumpIntervalMin;
        }
        for (size_t i = 0; i < view_.racerFloors.size(); ++i) {
            racerWait_[i] -= dt;
            if (racerWait_[i] > 0.f) continue;
            racerWait_[i] = rules_.enemyJumpIntervalMax;
            // A racer reaching the goal first loses the run for the player. From floor 3 to 60 are
            // 57 jumps, the first immediate and 56 at 0.32 seconds or more, so about 17.9 seconds
            // at the earliest.
            if (++view_.racerFloors[i] >= rules_.goalFloor) End(false);
        }
    }
    void Thunder(float dt) {
        view_.remainThunder -= dt;
        if (view_.remainThunder > 0.f) return;
        // Restarted before the running check, so strikes keep their rhythm outside a run without
        // hurting anyone.
        view_.remainThunder = rules_.elecInterval;
        if (!view_.running) return;
        if (floors_.at(view_.playerFloor).IsElecRoad) {
            killedByStrike = true;
            End(false);
        } else {
            ++strikesSurvived;
        }
    }
    // Only the first call counts. Several endings can fall in one step, for example a timeout
    // followed by a racer at the goal, and later ones must not change the result.
    void End(bool success) {
        if (!view_.running) return;
        view_.running = false;
        view_.ended = true;
        success_ = success;
    }

    StageRules rules_;
    GameView view_;
    eng::Random random_;
    std::map<int, RoadFloorData> floors_;
    int lastFloor_ = -1;
    int elecFree_ = 0;
    glm::vec3 pos_{0.f};
    bool pending_ = false;
    bool success_ = false;
    int coins_ = 0;
    int gold_ = 0;
    float enemyWait_ = 0.f, sheepWait_ = 0.f;
    std::vector<float> racerWait_;
};

// The lambdas hold just the stage count by value, so the games made share no state and the backend
// can outlive this call. Making a game does not fail here, so the error string stays untouched.
inline GameBackend Backend(int stages = 10) {
    GameBackend b;
    b.make = [stages](const RunRequest& request, std::string*) { return std::make_unique<FakeGame>(request, stages); };
    b.stageCount = [stages] { return stages; };
    return b;
}

}  // namespace fake
