#include "hostsim/ToolArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvisk::hostsim {
namespace {

TEST(ToolArguments, DefaultsAreTheBackendsPorts) {
    std::string error;
    const auto args = ToolArguments::Parse({}, error);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->tcpPort, 10200);
    EXPECT_EQ(args->appUdpPort, 10201);
    EXPECT_EQ(args->localUdpPort, 0);
    EXPECT_EQ(args->appHost, "127.0.0.1");
    EXPECT_TRUE(args->scenarioPath.empty());
}

TEST(ToolArguments, ReadsEveryOption) {
    std::string error;
    const auto args = ToolArguments::Parse({"--scenario", "s.json", "--tcp-port", "0", "--udp-port", "20201", "--app-host",
                                            "10.0.0.2", "--local-udp-port", "20202", "--listen-host", "0.0.0.0"},
                                           error);
    ASSERT_TRUE(args) << error;
    EXPECT_EQ(args->scenarioPath, "s.json");
    EXPECT_EQ(args->tcpPort, 0);
    EXPECT_EQ(args->appUdpPort, 20201);
    EXPECT_EQ(args->appHost, "10.0.0.2");
    EXPECT_EQ(args->localUdpPort, 20202);
    EXPECT_EQ(args->listenHost, "0.0.0.0");
}

TEST(ToolArguments, RejectsWhatItCannotUse) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const std::vector<Case> cases = {
        {{"--verbose"}, "unknown option: --verbose"},
        {{"--tcp-port"}, "--tcp-port needs a value"},
        {{"--tcp-port", "65536"}, "--tcp-port: not a port number: 65536"},
        {{"--udp-port", "12x"}, "--udp-port: not a port number: 12x"},
        {{"--udp-port", "0"}, "--udp-port: the app's port cannot be 0"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ToolArguments::Parse(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace tarvisk::hostsim
