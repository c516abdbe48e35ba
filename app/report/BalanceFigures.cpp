/*
 * Turns the raw results of simulated runs into the figures of a balance report, and compares two
 * such reports. ComputeFigures cuts flat result lists into stages by position, fills win rates,
 * gold and seed influence for each, and carries a running total of savings from stage to stage.
 * That total then tells at which stage each character or buff level can be paid for. The helpers
 * above it work on half-open index ranges and give zero for an empty one.
 */
#include "app/report/BalanceFigures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/commands/Stats.h"

namespace {
// Gold the price fields of levels 2 to `level` add up to.
int PriceToReach(const ReportTables& tables, eBuffType buff, int level) {
    int sum = 0;
    const auto& rows = tables.buffs().GetDataArray();
    // Rows are indexed by level, so reaching level 4 adds rows 2, 3 and 4. Level 1 costs nothing,
    // and levels past the end of the table add nothing.
    for (int l = 2; l <= level && l < static_cast<int>(rows.size()); ++l) {
        const auto& r = rows[static_cast<size_t>(l)];
        switch (buff) {
        case eBuffType::Freeze: sum += r.FREEZE_BUFF_PRICE; break;
        case eBuffType::LimitTime: sum += r.LIMIT_TIME_BUFF_PRICE; break;
        case eBuffType::Coin: sum += r.COIN_PER_GOLD_BUFF_PRICE; break;
        case eBuffType::Reward: sum += r.REWARD_PERCENT_BUFF_PRICE; break;
        case eBuffType::None: break;
        }
    }
    return sum;
}

double MeanGold(const std::vector<PlayResult>& runs, size_t begin, size_t end) {
    if (end <= begin) return 0.0;
    long long sum = 0;
    // Widened before subtracting, so neither the difference nor the sum overflows an int.
    for (size_t i = begin; i < end; ++i) sum += static_cast<long long>(runs[i].goldAfter) - runs[i].goldBefore;
    return static_cast<double>(sum) / static_cast<double>(end - begin);
}

double WinShare(const std::vector<PlayResult>& runs, size_t begin, size_t end) {
    if (end <= begin) return 0.0;
    int wins = 0;
    for (size_t i = begin; i < end; ++i) wins += runs[i].success ? 1 : 0;
    return static_cast<double>(wins) / static_cast<double>(end - begin);
}

// Splits the gold of cleared runs into parts that add up to what was gained. With a base of 100, a
// lucky box and 300 paid, a gain of 340 gives 40 from coins, 100 base, 50 lucky and 150 from the
// advert.
void FillGold(StageFigures& f, const std::vector<PlayResult>& runs, size_t begin, size_t end) {
    double coin = 0, base = 0, lucky = 0, advert = 0, multiplier = 0;
    int rewarded = 0, luckyCount = 0, paid = 0;
    for (size_t i = begin; i < end; ++i) {
        const PlayResult& r = runs[i];
        if (!r.success) continue;
        ++f.clears;
        const int gained = r.goldAfter - r.goldBefore;
        coin += gained - r.reward.paid;
        base += r.reward.base;
        // The lucky box adds half the base, rounded down; the advert multiplies what it made.
        const int luckyAmount = r.reward.lucky ? r.reward.base + r.reward.base / 2 : r.reward.base;
        lucky += luckyAmount - r.reward.base;
        advert += r.reward.paid - luckyAmount;
        // A clear with no base reward had nothing for the lucky box to add to, so it stays out of
        // the share.
        if (r.reward.base > 0) {
            ++rewarded;
            luckyCount += r.reward.lucky ? 1 : 0;
        }
        if (r.reward.multiplier > 0) {
            ++paid;
            multiplier += r.reward.multiplier;
        }
    }
    if (f.clears > 0) {
        const double n = f.clears;
        f.coinGold = coin / n;
        f.baseReward = base / n;
        f.luckyExtra = lucky / n;
        f.advertExtra = advert / n;
    }
    f.luckyShare = rewarded > 0 ? static_cast<double>(luckyCount) / rewarded : 0.0;
    f.advertMultiplier = paid > 0 ? multiplier / paid : 0.0;
    // This mean takes in failed runs too, so the four parts above need not add up to it.
    f.goldPerRun = MeanGold(runs, begin, end);
}
}  // namespace

const char* BuffName(eBuffType buff) {
    switch (buff) {
    case eBuffType::Freeze: return "Freeze";
    case eBuffType::LimitTime: return "LimitTime";
    case eBuffType::Coin: return "Coin";
    case eBuffType::Reward: return "Reward";
    case eBuffType::None: break;
    }
    return "None";
}

// The Wilson score interval at 95%, which stays sensible for small samples and for shares near 0
// or 1. Eight wins in ten give a value of 0.8 with bounds of about 0.49 and 0.94; the interval is
// not centred on the value.
ShareInterval WilsonInterval(int successes, int trials) {
    ShareInterval s;
    // No trials would mean dividing by zero, so the default interval is returned.
    if (trials <= 0) return s;
    constexpr double z = 1.959963984540054;
    const double n = trials, p = static_cast<double>(successes) / n;
    const double denominator = 1.0 + z * z / n;
    const double centre = (p + z * z / (2.0 * n)) / denominator;
    const double half = z * std::sqrt(p * (1.0 - p) / n + z * z / (4.0 * n * n)) / denominator;
    // The clamps keep rounding from pushing a bound just outside 0 to 1.
    s.value = p;
    s.low = std::max(0.0, centre - half);
    s.high = std::min(1.0, centre + half);
    return s;
}

FiveNumbers Summarise(const std::vector<double>& sample) {
    FiveNumbers f;
    f.count = static_cast<int>(sample.size());
    // Returning here also keeps the code below from dereferencing the end iterator.
    if (sample.empty()) return f;
    f.min = *std::min_element(sample.begin(), sample.end());
    f.max = *std::max_element(sample.begin(), sample.end());
    f.q1 = Percentile(sample, 25.0);
    f.median = Percentile(sample, 50.0);
    f.q3 = Percentile(sample, 75.0);
    return f;
}

// Estimates how much of the variation in winning comes from the seed rather than from chance
// between repeats. Results must lie seed by seed, `repeats` in a row. With two repeats, win win
// lose lose gives 1, as the seed decides everything; win lose win lose gives 0, as both seeds have
// the same rate.
double SeedShare(const std::vector<bool>& wins, int repeats) {
    if (repeats < 2 || wins.size() < static_cast<size_t>(repeats)) return 0.0;
    // Integer division leaves an incomplete last group out.
    const size_t groups = wins.size() / static_cast<size_t>(repeats);
    double total = 0.0;
    std::vector<double> rates(groups);
    for (size_t g = 0; g < groups; ++g) {
        int w = 0;
        for (int r = 0; r < repeats; ++r) w += wins[g * static_cast<size_t>(repeats) + static_cast<size_t>(r)] ? 1 : 0;
        rates[g] = static_cast<double>(w) / repeats;
        total += rates[g];
    }
    const double p = total / static_cast<double>(groups);
    const double variance = p * (1.0 - p);
    // When every counted run won, or every one lost, there is no variation to share out.
    if (variance <= 0.0) return 0.0;
    double between = 0.0, noise = 0.0;
    for (double rate : rates) {
        between += (rate - p) * (rate - p);
        // Estimates how far chance alone moves a seed's rate. Dividing by repeats less one
        // corrects for the rate coming from the same few runs, and is why at least two repeats are
        // needed.
        noise += rate * (1.0 - rate) / (repeats - 1);
    }
    between /= static_cast<double>(groups);
    noise /= static_cast<double>(groups);
    // Chance can make the noise larger than the spread between seeds, which would give a negative
    // share without the clamp.
    return std::clamp((between - noise) / variance, 0.0, 1.0);
}

BalanceFigures ComputeFigures(const BalanceRuns& runs, const ReportTables& tables) {
    BalanceFigures out;
    out.label = tables.label();
    out.player = runs.options.player;
    const BalanceOptions& o = runs.options;
    const size_t perStage = static_cast<size_t>(o.runs);
    std::array<std::vector<StageSummary>, 3> summaries;
    for (size_t b = 0; b < kReportBots.size(); ++b) summaries[b] = Summarize(runs.bots[b], o.runs);
    const size_t playerAt = ReportBotIndex(o.player);
    const std::vector<PlayResult>& player = runs.bots[playerAt];
    const size_t spreadPerStage = static_cast<size_t>(o.spreadSeeds) * static_cast<size_t>(o.spreadRepeats);

    // Savings start at zero, without any gold the player begins with. An empty value means the
    // player's progress is stuck at a stage.
    std::optional<double> savings = 0.0;
    const size_t stageCount = static_cast<size_t>(runs.stages.last - runs.stages.first + 1);
    for (size_t s = 0; s < stageCount; ++s) {
        StageFigures f;
        f.stage = runs.stages.first + static_cast<int>(s);
        for (size_t b = 0; b < kReportBots.size(); ++b) {
            if (s < summaries[b].size()) f.bots[b] = summaries[b][s];
            f.winRate[b] = WilsonInterval(f.bots[b].wins, f.bots[b].runs);
        }
        f.playerWinRate = f.bots[playerAt].winRate;
        f.mode = f.bots[playerAt].mode;
        f.theme = f.bots[playerAt].theme;
        // Stage s owns the block of perStage results starting at s * perStage; the end is cut to
        // the list if that is shorter.
        const size_t begin = s * perStage, end = std::min(player.size(), begin + perStage);
        std::vector<double> times, floors;
        for (size_t i = begin; i < end; ++i) {
            // Clear times come from won runs only, while floors come from all of the stage's runs.
            if (player[i].success) times.push_back(player[i].time);
            floors.push_back(player[i].floor);
        }
        f.clearTime = Summarise(times);
        f.floor = Summarise(floors);
        FillGold(f, player, begin, end);
        const double clearChance = f.playerWinRate;
        // The expected number of tries is one over the win rate: at 0.25 and 40 gold a run, four
        // attempts bring 160 gold. With no wins both figures stay unset.
        if (clearChance > 0.0) {
            f.attempts = 1.0 / clearChance;
            f.goldToClear = f.goldPerRun / clearChance;
        }
        if (savings && f.goldToClear) {
            *savings += *f.goldToClear;
        } else {
            // A stage without a clear stops the savings there, and they stay empty for every later
            // stage.
            savings.reset();
        }
        f.goldAfter = savings;

        std::vector<bool> wins;
        // The spread runs are a separate list with its own block size, seeds times repeats.
        for (size_t i = s * spreadPerStage; i < (s + 1) * spreadPerStage && i < runs.spread.size(); ++i)
            wins.push_back(runs.spread[i].success);
        int spreadWins = 0;
        for (bool w : wins) spreadWins += w ? 1 : 0;
        f.spreadWinRate = wins.empty() ? 0.0 : static_cast<double>(spreadWins) / static_cast<double>(wins.size());
        f.seedShare = SeedShare(wins, o.spreadRepeats);
        f.seedFlag = f.seedShare >= kSeedShareFlag;
        out.stages.push_back(f);
    }

    // Each level against level 1 of the same buff, over the same seeds.
    std::map<eBuffType, const std::vector<PlayResult>*> levelOne;
    // Collected in a pass of its own, so a level 1 case may stand anywhere in the list. The
    // pointers refer into `runs`, which does not change here.
    for (size_t c = 0; c < runs.buffCases.size(); ++c)
        if (runs.buffCases[c].level == 1) levelOne[runs.buffCases[c].buff] = &runs.buffs[c];
    for (size_t c = 0; c < runs.buffCases.size(); ++c) {
        const BuffCase& bc = runs.buffCases[c];
        const std::vector<PlayResult>& set = runs.buffs[c];
        BuffFigures f;
        f.buffCase = bc;
        f.runs = static_cast<int>(set.size());
        f.winRate = WinShare(set, 0, set.size());
        f.goldPerRun = MeanGold(set, 0, set.size());
        // Looking up a buff with no level 1 case gives a null pointer, and its changes are then
        // left alone.
        if (const auto* base = levelOne[bc.buff]) {
            f.winChange = f.winRate - WinShare(*base, 0, base->size());
            f.goldChange = f.goldPerRun - MeanGold(*base, 0, base->size());
        }
        f.priceToReach = PriceToReach(tables, bc.buff, bc.level);
        // A price of 300 and 15 more gold a run repay in 20 runs. A level that earns no more than
        // level 1 gets no figure.
        if (f.priceToReach > 0 && f.goldChange > 0.0) f.runsToRepay = f.priceToReach / f.goldChange;
        out.buffs.push_back(f);
    }

    // The moments the savings reach each price.
    const auto whenAffordable = [&](const std::string& item, int price) {
        Affordable a{item, price, std::nullopt};
        // Free items are left out of the list altogether.
        if (price <= 0) return;
        for (const StageFigures& f : out.stages) {
            // Savings do not come back once empty, so the item is listed without a stage.
            if (!f.goldAfter) break;
            // Each price is held against the full savings on its own; nothing is taken off for
            // other items.
            if (*f.goldAfter >= price) {
                a.stage = f.stage;
                break;
            }
        }
        out.affordable.push_back(a);
    };
    for (const auto& row : tables.characters().GetDataArray())
        if (row.PRICE_TYPE == static_cast<int>(ePriceType::Gold))
            whenAffordable("character " + std::to_string(row.CHARACTER_INDEX), row.PRICE);
    for (const BuffCase& bc : runs.buffCases)
        if (bc.level >= 2)
            whenAffordable(std::string(BuffName(bc.buff)) + " level " + std::to_string(bc.level) + " (character " +
                               std::to_string(bc.character) + ")",
                           PriceToReach(tables, bc.buff, bc.level));
    return out;
}

// Pairs stages by number, not position, so the two reports may cover different ranges; a stage
// found in only one of them is skipped.
std::vector<StageMove> MovedStages(const BalanceFigures& before, const BalanceFigures& after) {
    std::map<int, const StageFigures*> later;
    for (const StageFigures& f : after.stages) later[f.stage] = &f;
    std::vector<StageMove> moves;
    for (const StageFigures& a : before.stages) {
        const auto it = later.find(a.stage);
        if (it == later.end()) continue;
        const StageFigures& b = *it->second;
        StageMove m;
        m.stage = a.stage;
        m.mode = b.mode;
        m.winBefore = a.playerWinRate;
        m.winAfter = b.playerWinRate;
        m.goldBefore = a.goldPerRun;
        m.goldAfter = b.goldPerRun;
        // The floor of 1 avoids dividing by zero when neither side earns gold.
        const double goldScale = std::max({std::abs(m.goldBefore), std::abs(m.goldAfter), 1.0});
        // The larger of the two changes counts: a win rate from 0.6 to 0.5 scores 0.1, but gold
        // from 100 to 150 scores 50 / 150, so the stage gets about 0.33.
        m.score = std::max(std::abs(m.winAfter - m.winBefore), std::abs(m.goldAfter - m.goldBefore) / goldScale);
        moves.push_back(m);
    }
    // Largest move first; the stable sort keeps equal scores in the order of `before`.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const StageMove& x, const StageMove& y) { return x.score > y.score; });
    return moves;
}
