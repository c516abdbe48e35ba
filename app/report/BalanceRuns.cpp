/*
 * Plays the games a balance report is drawn from and keeps their results in vectors addressed by
 * index. PlayBalanceRuns lays three sets of jobs end to end (plain bot runs, buff runs,
 * seed-spread runs), turns a job number back into its set, stage and run, and hands the work to
 * PlayInOrder. Buff jobs pass through BuffRequest, which adds a step that writes a character and a
 * buff level into the profile. BalanceRunCount works out the same total without playing, so its
 * formula and the vector sizes must change together.
 */
#include "app/report/BalanceRuns.h"

#include <stdexcept>
#include <string>

#include "app/bots/BotRandom.h"
#include "app/commands/PlayCommand.h"
#include "app/commands/SimCommand.h"
#include "platform/PreferenceStore.h"

namespace {
// BuffRequest joins these names with a character number into a profile name such as "freeze:2", so
// they must stay names that ProfileRules::Resolve accepts.
const char* BuffShortName(eBuffType buff) {
    switch (buff) {
    case eBuffType::Freeze: return "freeze";
    case eBuffType::LimitTime: return "limittime";
    case eBuffType::Coin: return "coin";
    case eBuffType::Reward: return "reward";
    case eBuffType::None: break;
    }
    return "";
}

bool Carries(const Vexor53::TableCharacterJson& row, eBuffType buff) {
    const int b = static_cast<int>(buff);
    return row.OWN_BUFF_1 == b || row.OWN_BUFF_2 == b || row.OWN_BUFF_3 == b;
}

// Stores a value through the profile rules, so the keys and their normalising are the game's.
void Store(eng::PreferenceStore& prefs, const ProfileRules::Tables& tables, const std::string& name,
           const std::string& value) {
    const ProfileRules::Change c = ProfileRules::Resolve(name, value, prefs, tables);
    // A refused value ends the run with an exception: playing on would give figures for a profile
    // other than the one asked for.
    if (!c.error.empty()) throw std::runtime_error("profile " + name + " = " + value + ": " + c.error);
    if (c.isInt) {
        prefs.SetInt(c.key, c.intValue);
    } else {
        prefs.SetString(c.key, c.textValue);
    }
}

// Where job i of the whole report lies: which set of runs, which of its stages and which run.
struct Job {
    enum class Set { Bot, Buff, Spread } set = Set::Bot;
    size_t group = 0;  // the bot or the buff case
    size_t stage = 0;  // from the first stage of the range
    size_t run = 0;
};
}  // namespace

size_t ReportBotIndex(BotKind kind) {
    for (size_t b = 0; b < kReportBots.size(); ++b)
        if (kReportBots[b] == kind) return b;
    return 0;
}

std::vector<BuffCase> BuffCases(const ReportTables& tables) {
    std::vector<BuffCase> cases;
    // The order of this list fixes the order of the cases, and so the first index of
    // BalanceRuns::buffs.
    for (eBuffType buff : {eBuffType::Freeze, eBuffType::LimitTime, eBuffType::Coin, eBuffType::Reward}) {
        for (const auto& row : tables.characters().GetDataArray()) {
            if (!Carries(row, buff)) continue;
            // With an empty buff table FinalBuffLevel gives 0, so the loop adds no case at all.
            for (int level = 1; level <= tables.FinalBuffLevel(); ++level)
                cases.push_back({buff, row.CHARACTER_INDEX, level});
            // One character per buff is enough, so the search stops at the first row that carries
            // it.
            break;
        }
    }
    return cases;
}

size_t BalanceRunCount(const BalanceOptions& o, StageRange stages, const ReportTables& tables) {
    const size_t stageCount = static_cast<size_t>(stages.last - stages.first + 1);
    // With 20 runs for 3 bots, 20 buff cases of 10 runs and 10 seeds of 5 repeats, a stage costs
    // 60 + 200 + 50 = 310 runs.
    return stageCount * (kReportBots.size() * static_cast<size_t>(o.runs) +
                         BuffCases(tables).size() * static_cast<size_t>(o.buffRuns) +
                         static_cast<size_t>(o.spreadSeeds) * static_cast<size_t>(o.spreadRepeats));
}

RunRequest BuffRequest(RunRequest request, const BuffCase& buffCase, const ReportTables& tables) {
    const ProfileRules::Tables profileTables = tables.ProfileTables();
    bool free = false;
    for (int c : profileTables.freeCharacters) free = free || c == buffCase.character;
    // The step is called after this function has returned, so it holds copies of all it needs and
    // no references.
    request.prepareProfile = [profileTables, buffCase, free](eng::PreferenceStore& prefs) {
        const std::string c = std::to_string(buffCase.character);
        // The order matters: Resolve is handed the profile as it stands, so a character that is
        // not free is put in the inventory before it is made current and its buff level is set.
        if (!free) Store(prefs, profileTables, "inventory", c);
        Store(prefs, profileTables, "character", c);
        Store(prefs, profileTables, std::string(BuffShortName(buffCase.buff)) + ":" + c,
              std::to_string(buffCase.level));
    };
    return request;
}

BalanceRuns PlayBalanceRuns(const BalanceOptions& o, StageRange stages, const ReportTables& tables,
                            const GameBackend& backend, const std::function<void(size_t, size_t)>& progress) {
    BalanceRuns out;
    out.stages = stages;
    out.options = o;
    out.buffCases = BuffCases(tables);
    const size_t stageCount = static_cast<size_t>(stages.last - stages.first + 1);
    const size_t runs = static_cast<size_t>(o.runs), buffRuns = static_cast<size_t>(o.buffRuns);
    const size_t spreadPerStage = static_cast<size_t>(o.spreadSeeds) * static_cast<size_t>(o.spreadRepeats);
    // Everything gets its final size before the first job starts, so no vector is resized while
    // workers store into it.
    for (auto& set : out.bots) set.resize(stageCount * runs);
    out.buffs.assign(out.buffCases.size(), std::vector<PlayResult>(stageCount * buffRuns));
    out.spread.resize(stageCount * spreadPerStage);

    const size_t botJobs = kReportBots.size() * stageCount * runs;
    const size_t buffJobs = out.buffCases.size() * stageCount * buffRuns;
    const size_t total = botJobs + buffJobs + out.spread.size();
    // With 2 stages and 20 runs, job 65 is bot 1 (65 / 40), leaving 25, which is stage offset 1
    // and run 5. A set with no runs takes up no job numbers, so its branch is not entered and does
    // not divide by zero.
    const auto locate = [&](size_t i) {
        Job j;
        if (i < botJobs) {
            j.set = Job::Set::Bot;
            j.group = i / (stageCount * runs);
            i %= stageCount * runs;
            j.stage = i / runs;
            j.run = i % runs;
        } else if (i < botJobs + buffJobs) {
            i -= botJobs;
            j.set = Job::Set::Buff;
            j.group = i / (stageCount * buffRuns);
            i %= stageCount * buffRuns;
            j.stage = i / buffRuns;
            j.run = i % buffRuns;
        } else {
            i -= botJobs + buffJobs;
            j.set = Job::Set::Spread;
            j.stage = i / spreadPerStage;
            j.run = i % spreadPerStage;
        }
        return j;
    };
    const auto play = [&](size_t i) {
        const Job j = locate(i);
        RunRequest request;
        request.stage = stages.first + static_cast<int>(j.stage);
        request.ads = o.ads;
        tables.Apply(request);
        std::string message;
        PlayResult result;
        if (j.set == Job::Set::Spread) {
            // Repeats of one world seed lie together: with 5 repeats, run 7 is seed index 1,
            // repeat 2.
            const size_t seedIndex = j.run / static_cast<size_t>(o.spreadRepeats);
            const size_t repeat = j.run % static_cast<size_t>(o.spreadRepeats);
            request.seed = DeriveSeed(o.seed, "spread", static_cast<uint64_t>(request.stage), seedIndex);
            auto game = backend.make(request, &message);
            if (!game) throw std::runtime_error("stage " + std::to_string(request.stage) + " could not be built");
            // The world seed stays the same across repeats while the bot's own seed changes with
            // each, so differences within a group come from the bot's draws.
            auto bot = MakeBot(o.player, DeriveSeed(request.seed, "spread bot", repeat));
            result = PlayToResult(*game, *bot, request.seed);
        } else {
            // The seed depends on stage and run but not on bot or buff case, so run r meets the
            // same seed in each of them and the levels of a buff can be compared.
            request.seed = SimRunSeed(o.seed, request.stage, static_cast<int>(j.run));
            const bool buff = j.set == Job::Set::Buff;
            if (buff) request = BuffRequest(request, out.buffCases[j.group], tables);
            result = PlayOnce(backend, request, buff ? o.player : kReportBots[j.group], &message);
        }
        result.stage = request.stage;
        if (j.set == Job::Set::Bot) {
            // These index formulas undo locate, which gives each job a slot of its own whatever
            // order the jobs finish in.
            out.bots[j.group][j.stage * runs + j.run] = std::move(result);
        } else if (j.set == Job::Set::Buff) {
            out.buffs[j.group][j.stage * buffRuns + j.run] = std::move(result);
        } else {
            out.spread[j.stage * spreadPerStage + j.run] = std::move(result);
        }
    };
    if (total > 0) PlayInOrder(total, o.jobs, play, progress);
    return out;
}
