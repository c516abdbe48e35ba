/*
 * Turns a command line into one call of a command function and returns its exit code. Run catches
 * what escapes, and RunParsed works in three stages: it declares the subcommands with their
 * options bound to local variables, lets CLI11 parse the arguments into them, then converts the
 * texts and passes control to the subcommand that was parsed. Most values are checked during the
 * parse, so the later conversions count on text that has already passed. The table, event and game
 * services commands leave their exit codes in variables handed over at registration, which are
 * read after the parse.
 */
#include "app/Cli.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/ProfileCommand.h"
#include "app/TerminalText.h"
#include "app/TableCli.h"
#include "app/commands/AdsOptions.h"
#include "app/commands/CliArgs.h"
#include "app/commands/AchievementsCommand.h"
#include "app/commands/DemoCommand.h"
#include "app/commands/EventsCommand.h"
#include "app/commands/HeadlessStage.h"
#include "app/commands/PlayCommand.h"
#include "app/commands/ProgressBar.h"
#include "app/commands/ReplayCommand.h"
#include "app/commands/RoadCommand.h"
#include "app/commands/ShotCommand.h"
#include "app/commands/SimCommand.h"
#include "app/report/SimReport.h"
#include "app/commands/WindowPlayCommand.h"
#include "platform/Log.h"

namespace cli {

namespace {
constexpr int kUsageError = 2;
constexpr int kMaxRoadFloor = 100000;

// Option texts as given; each has been checked by its validator when parsing succeeds.
struct Texts {
    // An empty text means the option was not given. CLI11 runs its checks on typed values, not on
    // these presets, so each preset must be text its converter accepts, such as "20" for Number.
    std::string stage, seed = "1", bot, to = "0", stages, runs = "20", format = "table", jobs;
};

// Dereferences the parse result without testing it, so the text must have passed IntInRange or be
// a valid preset. Callers test an optional number with empty() first, since an empty text holds no
// integer.
int Number(const std::string& text) {
    std::string ignored;
    return *ParseIntInRange(text, 0, kNoUpperBound, &ignored);
}
// Same precondition as Number: SeedValue has accepted the text, or it is the preset "1".
uint64_t Seed(const std::string& text) {
    std::string ignored;
    return *ParseSeed(text, &ignored);
}

// An empty directory name would silently mean the working directory.
CLI::Validator ProfileDirValue() {
    // CLI11 takes an empty return string as acceptance and any other as the error message, so an
    // empty path yields the message and a filled one yields nothing.
    return CLI::Validator(
        [](std::string& text) { return text.empty() ? std::string("the profile directory is empty") : std::string(); },
        "DIR");
}

// Declared ahead because Run calls it before its definition, which follows in the reopened unnamed
// namespace.
int RunParsed(const std::vector<std::string>& args, const GameBackend& backend, std::ostream& out, std::ostream& err);
}  // namespace

int Run(int argc, char** argv) {
    // Log lines name paths, file contents, titles and links from outside.
    eng::Log::SetStderrFilter(&ForTerminalLines);
    std::vector<std::string> args(argv, argv + argc);
    return Run(args, StageBackend(), std::cout, std::cerr);
}

// Whatever a command meets (a file, a stored value, an argument), it ends in a message and an
// exit code, never in an abort.
int Run(const std::vector<std::string>& args, const GameBackend& backend, std::ostream& out, std::ostream& err) {
    // std::bad_alloc derives from std::exception, so its handler has to stand first to be reached.
    // It prints a fixed text, which needs no string to be built when memory has run out.
    try {
        return RunParsed(args, backend, out, err);
    } catch (const std::bad_alloc&) {
        err << "stairhop: out of memory\n";
    } catch (const std::exception& e) {
        err << "stairhop: " << ForTerminal(e.what()) << "\n";
    } catch (...) {
        err << "stairhop: an unexpected error ended the command\n";
    }
    return 1;
}

namespace {
// CLI11 keeps references to the bound variables and writes to them during app.parse, so each must
// be declared before the parse and stay alive through it; one declared in an inner block would be
// gone by then.
int RunParsed(const std::vector<std::string>& args, const GameBackend& backend, std::ostream& out, std::ostream& err) {
    CLI::App app{"Stairhop: climb the zig-zag road, one tap per floor.", "stairhop"};
    app.set_version_flag("--version", std::string("stairhop ") + STAIRHOP_VERSION);
    // Zero subcommands are allowed so that a bare call reaches RunDefault at the end; the limit of
    // one means the dispatch below never has two commands to choose between.
    app.require_subcommand(0, 1);

    Texts play;
    bool headless = false;
    bool noAnalytics = false;
    std::string playProfile;
    auto* playCmd = app.add_subcommand("play", "Let a bot play one stage and print its result as one JSON line");
    playCmd->add_flag("--headless", headless, "Play without a window: a bot plays and prints its result");
    // Stays empty when not given and becomes 0 after the parse. As the check starts at 1, a typed
    // stage cannot be mistaken for that 0.
    playCmd->add_option("--stage", play.stage, "Stage number (default: the profile's stored stage)")
        ->check(IntInRange(1))
        ->type_name("N");
    playCmd->add_option("--seed", play.seed, "Seed of the run (default 1)")->check(SeedValue())->type_name("S");
    playCmd->add_option("--bot", play.bot, "Who plays: " + BotKindChoices() + " (default perfect)")
        ->check(BotName())
        ->type_name("BOT");
    WindowPlayOptions window;
    playCmd->add_flag("--loop", window.loop, "In the window: the bot plays stage after stage until the window closes");
    playCmd->add_flag("--stats", window.stats,
                      "In the window: print frames drawn, CPU ms per frame and the start-up times at exit");
    std::string playFrames;
    playCmd->add_option("--frames", playFrames, "In the window: close it after N frames (timing the start-up)")
        ->check(IntInRange(1))
        ->type_name("N");
    std::string playSize;
    playCmd->add_option("--size", playSize, "In the window: its size in pixels (default: the size it had last)")
        ->check(SizeValue())
        ->type_name("WxH");
    playCmd->add_option("--profile", playProfile,
                        "Play on this profile directory and keep the progress there (default: a fresh profile "
                        "in memory)")
        ->check(ProfileDirValue())
        ->type_name("DIR");
    playCmd->add_flag("--no-analytics", noAnalytics, "Record no analytics events for this run");
    std::string playRecord;
    playCmd->add_option("--record", playRecord, "Write the replay of the (first) run to FILE")->type_name("FILE");
    AdsTexts playAds;
    AddAdsOptions(playCmd, playAds);

    Texts road;
    auto* roadCmd = app.add_subcommand("road", "Print the floors a stage generates, one JSON line per floor");
    roadCmd->add_option("--stage", road.stage, "Stage number")->required()->check(IntInRange(1))->type_name("N");
    roadCmd->add_option("--seed", road.seed, "Seed of the run (default 1)")->check(SeedValue())->type_name("S");
    roadCmd->add_option("--to", road.to, "Extend the road as the jumps up to this floor would (default 0)")
        ->check(IntInRange(0, kMaxRoadFloor))
        ->type_name("F");

    Texts sim;
    // The bot text of sim is converted without a test for empty, so it needs a preset; play leaves
    // its text empty to tell whether a bot was named.
    sim.bot = "human";
    auto* simCmd = app.add_subcommand("sim", "Play many runs of a range of stages and report how the bot fared");
    simCmd->add_option("--stages", sim.stages, "Stages A-B (default: every shipped stage)")
        ->check(StageRangeValue())
        ->type_name("A-B");
    simCmd->add_option("--runs", sim.runs, "Runs per stage (default 20)")->check(IntInRange(1))->type_name("K");
    simCmd->add_option("--bot", sim.bot, "Who plays: " + BotKindChoices() + " (default human)")
        ->check(BotName())
        ->type_name("BOT");
    simCmd->add_option("--seed", sim.seed, "Seed the run seeds derive from (default 1)")
        ->check(SeedValue())
        ->type_name("S");
    simCmd->add_option("--format", sim.format, "Report format: table, json (one object per stage and line) or csv (default table)")
        ->check(OneOf({"table", "json", "csv"}))
        ->type_name("FORMAT");
    simCmd->add_option("--jobs", sim.jobs, "Worker threads (default: one per core)")
        ->check(IntInRange(1, 1024))
        ->type_name("J");
    std::string simReport, simCompare, simBuffRuns;
    // Kept so that --compare and --buff-runs can name it in needs(): either of them without
    // --report is a parse error and ends with the usage code.
    auto* reportOpt = simCmd->add_option("--report", simReport,
                                         "Write the balance report (index.html and CSV files) into DIR instead of "
                                         "printing; every bot plays, --bot names whose gold, buffs and seed spread "
                                         "are figured")
                          ->type_name("DIR");
    simCmd->add_option("--compare", simCompare,
                       "With --report: also play the tables of DIR (TableStage.tsv, TableCharacter.tsv, "
                       "TableBuff.tsv; a missing sheet is the shipped one) and report both side by side")
        ->needs(reportOpt)
        ->type_name("DIR");
    simCmd->add_option("--buff-runs", simBuffRuns, "With --report: runs per stage and buff level (default 10)")
        ->needs(reportOpt)
        ->check(IntInRange(1))
        ->type_name("K");
    AdsTexts simAds;
    AddAdsOptions(simCmd, simAds);
    std::string adsError;

    ProfileOptions profile;
    auto* profileCmd = app.add_subcommand("profile", "Show, set or clear the stored preferences of a profile");
    profileCmd->add_option("--profile", profile.profileDir, "Profile directory (default: the player's own profile)")
        ->check(ProfileDirValue());
    // Exactly one action is demanded, which lets the dispatch treat whatever is neither show nor
    // set as reset.
    profileCmd->require_subcommand(1);
    auto* show = profileCmd->add_subcommand("show", "Show every stored preference key with its value");
    show->add_flag("--json", profile.json, "One JSON object instead of lines");
    auto* set = profileCmd->add_subcommand(
        "set", "Store one value as the game would: an integer when VALUE is one, else text; the game's own keys "
               "follow its rules (gold not below 0, stage at least 1, buff levels within the buff table, ...)");
    // Positionals are filled in the order they are declared, so KEY has to be added before VALUE.
    set->add_option("KEY", profile.key,
                    "Preference key (s22gold, s22freezelevel_char2, ...) or one of gold, stage, fail-count, best, "
                    "character, inventory, framerate, bgm-mute, sfx-mute, ads:C, freeze:C, limittime:C, coin:C, "
                    "reward:C (C a character)")
        ->required();
    set->add_option("VALUE", profile.value, "Value")->required();
    auto* reset = profileCmd->add_subcommand("reset", "Clear every stored preference");
    reset->add_flag("--yes", profile.yes, "Do not ask for confirmation");

    ShotOptions shot;
    std::string shotSize = "540x960", shotStage = "1", shotSeed = "1";
    auto* shotCmd = app.add_subcommand("shot", "Render one deterministic frame offscreen and write it as a PNG");
    shotCmd->add_option("--stage", shotStage, "Stage number (default 1)")->check(IntInRange(1))->type_name("N");
    shotCmd->add_option("--seed", shotSeed, "Seed of the run (default 1)")->check(SeedValue())->type_name("S");
    shotCmd->add_option("--at", shot.at,
                        "lobby, settings, exit, achievements, leaderboard, playing, result (cleared, reward "
                        "taken), fail, falling, roulette, luckybox, housead or payout (default lobby)")
        ->check(OneOf({"lobby", "settings", "exit", "achievements", "leaderboard", "playing", "result", "fail", "falling",
                       "roulette", "luckybox", "housead", "payout"}));
    shotCmd->add_option("--time", shot.time, "Seconds at the lobby, of play (before the wrong tap when falling), or after the result")
        ->check(NumberInRange(0.0, 900.0))
        ->type_name("T");
    shotCmd->add_option("--size", shotSize, "Picture size (default 540x960)")->check(SizeValue())->type_name("WxH");
    shotCmd->add_option("OUT.png", shot.out, "Where to write the picture")->required();

    ReplayOptions replay;
    auto* replayCmd = app.add_subcommand("replay", "Play a recorded run again and tell whether it came out the same");
    replayCmd->add_option("FILE", replay.path, "The replay (made by play --record)")->required();
    replayCmd->add_flag("--info", replay.info, "Print the replay's header and result instead of playing it");
    replayCmd->add_flag("--json", replay.json, "One JSON object instead of text");
    replayCmd->add_flag("--headless", replay.headless, "Play at full speed without a window");
    replayCmd->add_option("--speed", replay.speed,
                          "In the window: the speed to begin at, 0.25 to 4 (default 1); Space pauses, +/- change "
                          "the speed, R restarts")
        ->check(CLI::Range(0.25, 4.0))
        ->type_name("X");

    // The starting 0 is not mistaken for a result, because the variable is read just when tableCmd
    // was parsed.
    int tableExitCode = 0;
    CLI::App* tableCmd = AddTableCommands(app, tableExitCode);
    // No subcommand pointer is kept here for either of the two groups, so -1 stands for "none of
    // them ran" and 0 stays free to mean success.
    int servicesExitCode = -1;
    AddEventsCommand(app, servicesExitCode, out, err);
    AddGameServicesCommands(app, servicesExitCode, out, err);
    // Set last: subcommands made after it would repeat it under their own help.
    app.footer("Without a command the game opens in a window at the lobby; with no display, a human-like\n"
               "bot plays the first stages headless and tells how each went.");

    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers must come ahead of its own; otherwise asking for help would print an error and
        // return 2. For them app.exit writes the text to out and returns 0.
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        // Does not go through app.exit, so that parse failures share the code 2 instead of CLI11's
        // own code for each kind of error.
        err << "stairhop: " << e.what() << "\nTry 'stairhop --help' for more information.\n";
        return kUsageError;
    }

    if (playCmd->parsed()) {
        PlayOptions o;
        o.stage = play.stage.empty() ? 0 : Number(play.stage);
        o.seed = Seed(play.seed);
        if (!play.bot.empty()) o.bot = *ParseBotKind(play.bot);
        o.profileDir = playProfile;
        o.noAnalytics = noAnalytics;
        o.recordPath = playRecord;
        // getenv gives null when the variable is unset, and that is passed on as it is. The plan
        // is resolved before the window branch, so both ways of playing receive it.
        if (!ResolveAdsPlan(playAds, std::getenv("STAIRHOP_ADS"), &o.ads, &adsError)) {
            err << "stairhop: play: " << adsError << "\n";
            return kUsageError;
        }
        // The window structure is used in this branch alone, so --loop, --stats, --frames and
        // --size have no effect together with --headless.
        if (!headless) {
            window.play = o;
            // Records that --bot was typed, which o.bot alone need not show.
            window.bot = !play.bot.empty();
            window.frames = playFrames.empty() ? 0 : Number(playFrames);
            if (!playSize.empty()) window.size = *ParseSize(playSize, nullptr);
            return RunWindowPlay(window, backend, out, err);
        }
        return RunPlay(o, backend, out, err);
    }
    if (replayCmd->parsed()) return RunReplay(replay, backend, out, err);
    if (roadCmd->parsed()) {
        RoadOptions o;
        o.stage = Number(road.stage);
        o.seed = Seed(road.seed);
        o.to = Number(road.to);
        return RunRoad(o, backend, out, err);
    }
    if (simCmd->parsed()) {
        SimOptions o;
        if (!sim.stages.empty()) {
            std::string ignored;
            o.stages = ParseStageRange(sim.stages, &ignored);
        }
        o.runs = Number(sim.runs);
        o.bot = *ParseBotKind(sim.bot);
        o.seed = Seed(sim.seed);
        o.format = sim.format;
        // 0 stands for the default, one worker per core by the help text; the check starts at 1,
        // so it cannot be typed.
        o.jobs = sim.jobs.empty() ? 0 : Number(sim.jobs);
        if (!ResolveAdsPlan(simAds, std::getenv("STAIRHOP_ADS"), &o.ads, &adsError)) {
            err << "stairhop: sim: " << adsError << "\n";
            return kUsageError;
        }
        // The terminal test concerns the process's real stderr, so it counts just when err is that
        // very stream; a caller that passes a string stream gets no bar even on a terminal.
        const bool bar = &err == &std::cerr && StderrIsTerminal();
        // The report takes over the sim options converted above, advert plan included, but not the
        // format, which goes to RunSim alone.
        if (!simReport.empty()) {
            SimReportOptions r;
            r.dir = simReport;
            r.compareDir = simCompare;
            r.balance.stages = o.stages;
            r.balance.runs = o.runs;
            r.balance.player = o.bot;
            r.balance.seed = o.seed;
            r.balance.jobs = o.jobs;
            r.balance.ads = o.ads;
            if (!simBuffRuns.empty()) r.balance.buffRuns = Number(simBuffRuns);
            return RunSimReport(r, backend, out, err, bar);
        }
        return RunSim(o, backend, out, err, bar);
    }
    if (profileCmd->parsed()) {
        // The parse guarantees one of the three, so the last case needs no test. For example
        // "profile set gold 5" gives the action "set" with key "gold" and value "5".
        profile.action = show->parsed() ? "show" : set->parsed() ? "set" : "reset";
        return RunProfile(profile, std::cin, out, err);
    }
    if (shotCmd->parsed()) {
        shot.stage = Number(shotStage);
        shot.seed = Seed(shotSeed);
        // The preset "540x960" gives width 540 and height 960. SizeValue has checked a typed size,
        // so the result is dereferenced without a test.
        const auto size = ParseSize(shotSize, nullptr);
        shot.width = size->x;
        shot.height = size->y;
        return RunShot(shot, backend, out, err);
    }
    if (tableCmd->parsed()) return tableExitCode;
    // A code from 0 up means that an event or services command has run. A successful 0 has to stop
    // here too, or the default game would start after it.
    if (servicesExitCode >= 0) return servicesExitCode;
    return RunDefault(backend, out, err);
}
}  // namespace

}  // namespace cli
