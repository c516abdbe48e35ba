/*
 * Plays a human-like bot through several attempts and prints one sentence for each. All attempts
 * share one game, which goes back to the lobby between them, so each starts from where the session
 * stands.
 */
#include "app/commands/DemoCommand.h"

#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/bots/BotRandom.h"
#include "app/commands/GameNames.h"

std::string DescribeResult(const PlayResult& r, const StageRules& rules) {
    std::ostringstream s;
    s << "Stage " << r.stage << " (" << StageModeName(r.mode) << ", theme " << r.theme << "): ";
    // Without a result there is no winner, floor or rank to tell, so only the time is given;
    // sheep, coins and gold are still added below.
    if (r.timedOut) {
        s << "no result after " << std::fixed << std::setprecision(1) << r.time << " s";
    } else {
        s << (r.success ? "cleared" : "lost") << " after " << std::fixed << std::setprecision(1) << r.time
          << " s on floor " << r.floor;
    }
    if (r.mode == eStageMode::Shepherd) s << ", " << r.sheepCaught << " of " << rules.enemyCount << " sheep caught";
    if (r.mode == eStageMode::Race && !r.timedOut) s << ", rank " << r.rank;
    s << ", " << r.coins << (r.coins == 1 ? " coin" : " coins");
    s << ", gold " << r.goldBefore << " -> " << r.goldAfter;
    return s.str();
}

int RunDemo(const DemoOptions& o, const GameBackend& backend, std::ostream& out, std::ostream& err) {
    out << "No display here, so a human-like bot plays the first stages headless (see 'stairhop --help').\n";
    RunRequest request;
    request.seed = o.seed;
    std::string message;
    auto game = backend.make(request, &message);
    if (!message.empty()) err << "stairhop: " << message << "\n";
    if (!game) {
        err << "stairhop: the first stage could not be built\n";
        return 1;
    }
    int cleared = 0;
    // With the default options the loop ends after five clears or ten attempts, whichever comes
    // first, and either end returns 0.
    for (int attempt = 0; attempt < o.maxAttempts && cleared < o.stagesToClear; ++attempt) {
        if (attempt > 0) game->ContinueToLobby();
        // A copy, taken after the return to the lobby, so the sentence describes the stage this
        // attempt played.
        const StageRules rules = game->Rules();
        // The attempt number goes into the seed, so the same demo seed repeats the same bots while
        // a retry gets a seed of its own.
        auto bot = MakeBot(BotKind::Human, DeriveSeed(o.seed, "demo", static_cast<uint64_t>(attempt)));
        const PlayResult r = PlayToResult(*game, *bot, o.seed);
        out << DescribeResult(r, rules) << "\n" << std::flush;
        if (r.timedOut) return 1;
        cleared += r.success ? 1 : 0;
    }
    return 0;
}
