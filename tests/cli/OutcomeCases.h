#pragma once

// The CLI's outcome table: each command against a simulated module, as a script sees it (the
// exit code and the JSON line parsed back). The module's answers mean the same on every
// platform; each platform's test adds the port failures, whose system messages are its own.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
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
    std::optional<std::uint32_t> rate = std::nullopt;  // the rate the module is known to hold
};

inline void PrintTo(const TOutcomeCase& c, std::ostream* out) { *out << c.name; }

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

// Takes the channel and the paired rate, then answers the serial rate with `third`.
inline std::function<std::jthread(TSimulatedModule&)> ThirdAcknowledgement(Bytes third)
{
    return [third](TSimulatedModule& module) {
        for (int frame = 0; frame < 2; ++frame)
            module.QueueAnswer(Bytes(kAcknowledgement.begin(), kAcknowledgement.end()), /*applyWrites=*/true);
        module.QueueAnswer(third, /*applyWrites=*/false);
        return std::jthread();
    };
}

// The first read frame at the module's rate goes unanswered.
inline std::jthread SilentOnce(TSimulatedModule& module)
{
    module.QueueAnswer(std::nullopt);
    return {};
}

// Takes the write, then says "OK\r\n" once more a moment after the last acknowledgement, as a
// module that repeats itself does: a verification read must not take it for its answer.
inline std::jthread RepeatsTheLastAcknowledgement(TSimulatedModule& module)
{
    return std::jthread([&module] {
        if (!module.WaitForFrames(3, 5s))
            return;
        std::this_thread::sleep_for(5ms);
        module.Send(Bytes(kAcknowledgement.begin(), kAcknowledgement.end()));
    });
}

// Takes the write and acknowledges it, then leaves the verification's first read unanswered.
inline std::jthread VerificationSilentOnce(TSimulatedModule& module)
{
    for (int frame = 0; frame < 3; ++frame)
        module.QueueAnswer(Bytes(kAcknowledgement.begin(), kAcknowledgement.end()), /*applyWrites=*/true);
    module.QueueAnswer(std::nullopt);
    return {};
}

inline std::jthread IgnoresWrites(TSimulatedModule& module)
{
    for (int frame = 0; frame < 3; ++frame)
        module.QueueAnswer(Bytes(kAcknowledgement.begin(), kAcknowledgement.end()), /*applyWrites=*/false);
    return {};
}

// The rows where the module answers, or does not: the same outcome on every platform. The
// fields are only what the module is known to hold: a failed read or write leaves them null,
// never the rate tried or the values asked.
inline std::vector<TOutcomeCase> ModuleOutcomeCases()
{
    const std::vector<std::string> write{"write", "--rate", "1200", "--channel", "12"};
    const auto with = [](std::vector<std::string> arguments, const std::vector<std::string>& more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    return {TOutcomeCase{"ReadGood", {"read", "--rate", "1200"}, Nothing, 0, "ok", 39, "Odczyt udany.", false, 1200},
        TOutcomeCase{"ReadSilent", {"read", "--rate", "1200"}, WithFault(Fault::Silent), 1, "module-failed",
                     std::nullopt, "Odczyt nieudany!"},
        TOutcomeCase{"ReadAtAnotherRate", {"read", "--rate", "9600"}, Nothing, 1, "module-failed", std::nullopt,
                     "Odczyt nieudany!"},
        TOutcomeCase{"ReadShort", {"read", "--rate", "1200"}, WithFault(Fault::ShortReply, 3), 1, "module-failed",
                     std::nullopt, "Odczyt nieudany!"},
        TOutcomeCase{"ReadRetriedAfterSilence", {"read", "--rate", "1200", "--retries", "1"}, SilentOnce, 0, "ok", 39,
                     "Odczyt udany.", false, 1200},
        TOutcomeCase{"ReadReplyInTwoParts", {"read", "--rate", "1200"}, ReplyInTwoParts, 0, "ok", 39,
                     "Odczyt udany.", false, 1200},
        TOutcomeCase{"WriteGood", write, Nothing, 0, "ok", 12, "Zapis udany.", false, 1200},
        TOutcomeCase{"WriteSilent", write, WithFault(Fault::Silent), 1, "module-failed", std::nullopt,
                     "Zapis nieudany!"},
        TOutcomeCase{"WriteShortAck", write, WithFault(Fault::ShortReply, 3), 1, "module-failed", std::nullopt,
                     "Zapis nieudany!"},
        TOutcomeCase{"WriteWrongAck", write, WithFault(Fault::WrongAck), 1, "module-failed", std::nullopt,
                     "Zapis nieudany!"},
        // The third answer does not decide the write's success, but only "OK\r\n" says the rate was taken.
        TOutcomeCase{"WriteWrongThirdAck", with(write, {"--new-rate", "9600"}), WithFault(Fault::WrongRateAck), 0,
                     "ok", 12, "Zapis udany."},
        TOutcomeCase{"WriteShortThirdAck", with(write, {"--new-rate", "9600"}), ThirdAcknowledgement({'O', 'K', '\r'}),
                     0, "ok", 12, "Zapis udany."},
        TOutcomeCase{"WriteThirdAckWithAnotherEnd", write, ThirdAcknowledgement({'O', 'K', '\n', '\r'}), 0, "ok", 12,
                     "Zapis udany."},
        // The module kept 1200 bit/s: the read at 9600 fails, the acknowledged channel stands.
        TOutcomeCase{"WriteWrongThirdAckVerify", with(write, {"--new-rate", "9600", "--verify"}),
                     WithFault(Fault::WrongRateAck), 1, "module-failed", 12, "(verification)"},
        TOutcomeCase{"WriteVerifyGood", with(write, {"--verify"}), Nothing, 0, "ok", 12, "Odczyt udany.", false, 1200},
        TOutcomeCase{"WriteVerifyAfterBytesPastTheLastAck", with(write, {"--verify"}), RepeatsTheLastAcknowledgement, 0,
                     "ok", 12, "Odczyt udany.", false, 1200},
        TOutcomeCase{"WriteVerifyRetried", with(write, {"--verify", "--retries", "1"}), VerificationSilentOnce, 0, "ok",
                     12, "Odczyt udany.", false, 1200},
        TOutcomeCase{"WriteVerifyNewRate", {"write", "--rate", "1200", "--channel", "80", "--new-rate", "9600",
                     "--verify"}, Nothing, 0, "ok", 80, "Odczyt udany.", false, 9600},
        // The module acknowledges every frame and keeps its old channel.
        TOutcomeCase{"WriteVerifyIgnored", with(write, {"--verify"}), IgnoresWrites, 4, "mismatch", 39, "not 12",
                     false, 1200},
        TOutcomeCase{"ScanGood", {"scan"}, Nothing, 0, "ok", 39, "Odczyt udany.", false, 1200},
        TOutcomeCase{"ScanSilent", {"scan"}, WithFault(Fault::Silent), 1, "module-failed", std::nullopt,
                     "No answer at 9600, 4800, 2400 or 1200 bit/s."},
        TOutcomeCase{"ScanShort", {"scan"}, WithFault(Fault::ShortReply, 15), 1, "module-failed", std::nullopt,
                     "Incomplete answer at 1200 bit/s (15 of 16 bytes)."}};
}

// The value of `option` in `arguments`, if given.
inline std::optional<std::string> ValueOf(const std::vector<std::string>& arguments, const std::string& option)
{
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == option)
            return arguments[i + 1];
    }
    return std::nullopt;
}

// What a line of `arguments` must show as asked: a write's channel, frequency and new rate, or null.
inline nlohmann::json RequestedBy(const std::vector<std::string>& arguments)
{
    if (arguments.front() != "write")
        return nullptr;
    const int channel = std::stoi(*ValueOf(arguments, "--channel"));
    const std::string rate = ValueOf(arguments, "--new-rate").value_or(*ValueOf(arguments, "--rate"));
    return {{"frequency", FrequencyFromChannelIndex(channel - 1)}, {"channel", channel}, {"rate", std::stoul(rate)}};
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
        EXPECT_TRUE(json["channel"].is_null()) << json["channel"];
        EXPECT_TRUE(json["frequency"].is_null()) << json["frequency"];
    }
    if (c.rate)
        EXPECT_EQ(json["rate"], *c.rate);
    else
        EXPECT_TRUE(json["rate"].is_null()) << json["rate"];
    EXPECT_EQ(json["requested"], RequestedBy(c.arguments)) << json["requested"];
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
