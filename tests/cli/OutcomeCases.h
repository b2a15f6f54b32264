#pragma once

// The CLI's outcome table: each command against a simulated module, as a script sees it (the
// exit code and the JSON line parsed back). The module's answers mean the same on every
// platform; each platform's test adds the port failures, whose system messages are its own.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/ChannelPlan.h"
#include "protocol/Frames.h"
#include "sim/SimulatedModule.h"
#include <nlohmann/json.hpp>

#include "tests/cli/Mt307cProcess.h"

namespace outcome_cases {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;
using Bytes = TSimulatedModule::Bytes;

struct TOutcomeCase {
    std::string name;
    std::vector<std::string> arguments;  // after the command's --port
    std::function<std::jthread(TSimulatedModule&)> arrange;
    int exitCode;
    std::string outcome;
    std::optional<int> channel;
    std::string message;  // a part of the message
    bool hint = false;    // a hint comes with it (each platform's own table)
};

inline std::jthread Nothing(TSimulatedModule&) { return {}; }

inline std::function<std::jthread(TSimulatedModule&)> WithFault(Fault fault, int shortLength = 0)
{
    return [=](TSimulatedModule& module) {
        module.SetFault(fault);
        module.SetShortLength(shortLength);
        return std::jthread();
    };
}

// The reply to the read frame in two parts 300 ms apart: a drain that ran in the middle of the
// read would take the second part.
inline std::jthread ReplyInTwoParts(TSimulatedModule& module)
{
    module.QueueAnswer(std::nullopt);
    return std::jthread([&module] {
        if (!module.WaitForFrames(1, 5s))
            return;
        const Bytes reply = {0x19, 0xCF, 0x0E, 0x40, 0, 0, 0x25, 0x80, 0, 0, 0x04, 0xB0, 0, 0, 0, 0};  // 433 MHz
        module.Send(Bytes(reply.begin(), reply.begin() + 2));
        std::this_thread::sleep_for(300ms);
        module.Send(Bytes(reply.begin() + 2, reply.end()));
    });
}

inline std::jthread IgnoresWrites(TSimulatedModule& module)
{
    for (int frame = 0; frame < 3; ++frame)
        module.QueueAnswer(Bytes(kAcknowledgement.begin(), kAcknowledgement.end()), /*applyWrites=*/false);
    return {};
}

// The rows where the module answers, or does not: the same outcome on every platform.
inline std::vector<TOutcomeCase> ModuleOutcomeCases()
{
    return {TOutcomeCase{"ReadGood", {"read", "--rate", "1200"}, Nothing, 0, "ok", 39, "Odczyt udany."},
        TOutcomeCase{"ReadSilent", {"read", "--rate", "1200"}, WithFault(Fault::Silent), 1, "module-failed",
                     std::nullopt, "Odczyt nieudany!"},
        TOutcomeCase{"ReadAtAnotherRate", {"read", "--rate", "9600"}, Nothing, 1, "module-failed", std::nullopt,
                     "Odczyt nieudany!"},
        TOutcomeCase{"ReadShort", {"read", "--rate", "1200"}, WithFault(Fault::ShortReply, 3), 1, "module-failed",
                     std::nullopt, "Odczyt nieudany!"},
        TOutcomeCase{"ReadReplyInTwoParts", {"read", "--rate", "1200"}, ReplyInTwoParts, 0, "ok", 39,
                     "Odczyt udany."},
        TOutcomeCase{"WriteGood", {"write", "--rate", "1200", "--channel", "12"}, Nothing, 0, "ok", 12,
                     "Zapis udany."},
        TOutcomeCase{"WriteSilent", {"write", "--rate", "1200", "--channel", "12"}, WithFault(Fault::Silent), 1,
                     "module-failed", 12, "Zapis nieudany!"},
        TOutcomeCase{"WriteShortAck", {"write", "--rate", "1200", "--channel", "12"}, WithFault(Fault::ShortReply, 3),
                     1, "module-failed", 12, "Zapis nieudany!"},
        TOutcomeCase{"WriteWrongAck", {"write", "--rate", "1200", "--channel", "12"}, WithFault(Fault::WrongAck), 1,
                     "module-failed", 12, "Zapis nieudany!"},
        TOutcomeCase{"WriteVerifyGood", {"write", "--rate", "1200", "--channel", "12", "--verify"}, Nothing, 0, "ok",
                     12, "Odczyt udany."},
        TOutcomeCase{"WriteVerifyNewRate", {"write", "--rate", "1200", "--channel", "80", "--new-rate", "9600",
                     "--verify"}, Nothing, 0, "ok", 80, "Odczyt udany."},
        // The module acknowledges every frame and keeps its old channel.
        TOutcomeCase{"WriteVerifyIgnored", {"write", "--rate", "1200", "--channel", "12", "--verify"}, IgnoresWrites,
                     4, "mismatch", 39, "not 12"},
        TOutcomeCase{"ScanGood", {"scan"}, Nothing, 0, "ok", 39, "Odczyt udany."},
        TOutcomeCase{"ScanSilent", {"scan"}, WithFault(Fault::Silent), 1, "module-failed", std::nullopt,
                     "No answer"},
        TOutcomeCase{"ScanShort", {"scan"}, WithFault(Fault::ShortReply, 15), 1, "module-failed", std::nullopt,
                     "No answer"}};
}

inline std::vector<TOutcomeCase> WithPortFailures(std::vector<TOutcomeCase> cases,
                                                  const std::vector<TOutcomeCase>& portFailures)
{
    cases.insert(cases.end(), portFailures.begin(), portFailures.end());
    return cases;
}

// `run` against the case's expectations; `port` and `device` as the JSON line must name them.
inline void ExpectOutcome(const TOutcomeCase& c, const TMt307cRun& run, const std::string& port,
                          const std::string& device)
{
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.output << run.errors;
    const auto json = nlohmann::json::parse(run.lines[0]);
    EXPECT_EQ(json["port"], port);
    EXPECT_EQ(json["device"], device);
    EXPECT_EQ(json["outcome"], c.outcome);
    if (c.channel) {
        EXPECT_EQ(json["channel"], *c.channel);
        EXPECT_EQ(json["frequency"], FrequencyFromChannelIndex(*c.channel - 1));
    } else {
        EXPECT_TRUE(json["channel"].is_null());
    }
    EXPECT_NE(json["message"].get<std::string>().find(c.message), std::string::npos) << json["message"];
    EXPECT_EQ(!json["hint"].is_null(), c.hint) << json["hint"];
    if (c.outcome == "port-failed") {
        // In plain words on standard error too, the message as the error box shows it.
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    } else {
        EXPECT_EQ(run.errors, "");
    }
}

}  // namespace outcome_cases
