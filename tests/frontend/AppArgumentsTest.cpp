/*
 * Pins how the command line is split and how the scenario it names is loaded. Parse either returns
 * the scenario path, the flags and the arguments it did not take, or returns nothing and fills the
 * error text. LoadScenario then works from the path alone and reports failure in the same way.
 */
#include "engine/io/TempDirectory.h"
#include "frontend/AppArguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarvisk::frontend {
namespace {

TEST(AppArguments, TakesTheScenarioAndLeavesTheRestForQt) {
    struct Case {
        std::vector<std::string> args;
        std::string scenario;
        std::vector<std::string> others;
        bool help;
    };
    // Arguments that are not taken must come back complete and in their order, so an option such
    // as -platform keeps its value behind it.
    const std::vector<Case> cases = {
        {{}, "", {}, false},
        {{"--scenario", "a.json"}, "a.json", {}, false},
        {{"--scenario=b c.json"}, "b c.json", {}, false},
        {{"-platform", "offscreen", "--scenario", "a.json"}, "a.json", {"-platform", "offscreen"}, false},
        {{"--help"}, "", {}, true},
        {{"--scenaro", "a.json"}, "", {"--scenaro", "a.json"}, false},  // Qt leaves it, so main refuses it
    };
    for (const Case& c : cases) {
        std::string error;
        const auto parsed = AppArguments::Parse(c.args, error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(parsed->scenarioPath, c.scenario);
        EXPECT_EQ(parsed->others, c.others);
        EXPECT_EQ(parsed->help, c.help);
    }
}

TEST(AppArguments, OfferUpdateIsTheHostsAndNotQts) {
    std::string error;
    const auto parsed = AppArguments::Parse({"--offer-update", "--scenario", "a.json"}, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_TRUE(parsed->offerUpdate);
    EXPECT_EQ(parsed->scenarioPath, "a.json");
    // The flag has to be consumed, since whatever stays in others is passed on as not belonging to
    // the host.
    EXPECT_TRUE(parsed->others.empty());
    EXPECT_FALSE(AppArguments::Parse({"--scenario", "a.json"}, error)->offerUpdate);
}

TEST(AppArguments, AMissingOrRepeatedScenarioIsAnError) {
    // The cases are a flag with no value, a flag with an empty value and a flag given twice. The
    // message must name the option each time.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--scenario"}, {"--scenario="}, {"--scenario", "a.json", "--scenario", "b.json"}}) {
        std::string error;
        EXPECT_FALSE(AppArguments::Parse(args, error)) << args.size();
        EXPECT_NE(error.find("--scenario"), std::string::npos) << error;
    }
}

TEST(AppArguments, LoadsTheNamedScenarioOrSaysWhyNot) {
    std::string error;
    AppArguments none;
    // An empty path is no error and gives the default scenario.
    ASSERT_TRUE(none.LoadScenario(error));
    EXPECT_TRUE(*none.LoadScenario(error) == hostsim::Scenario::Default());

    engine::TempDirectory folder("tarvisk-args-");
    AppArguments named;
    named.scenarioPath = folder.Path() / "slow.json";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(named.scenarioPath) << R"({"speed": 1.25})";
    const auto loaded = named.LoadScenario(error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->speed, 1.25);

    AppArguments bad;
    bad.scenarioPath = folder.Path() / "bad.json";
    // A misspelt key must make the load fail and be named, or the user's setting would be dropped
    // silently.
    std::ofstream(bad.scenarioPath) << R"({"sped": 1.25})";
    EXPECT_FALSE(bad.LoadScenario(error));
    EXPECT_NE(error.find("sped: unknown key"), std::string::npos) << error;

    AppArguments missing;
    missing.scenarioPath = "/nonexistent/field.json";
    EXPECT_FALSE(missing.LoadScenario(error));
    EXPECT_NE(error.find("/nonexistent/field.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarvisk::frontend
