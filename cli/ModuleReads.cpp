#include "cli/ModuleReads.h"

#include <array>
#include <exception>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/PortRunner.h"
#include "operations/ModuleState.h"
#include "protocol/Frames.h"
#include "protocol/RateTable.h"
#include "serial/TComPort.h"

namespace {

// However busy the line, a wait for it to go quiet ends after this.
constexpr std::chrono::milliseconds kLongestQuietWait{1000};
constexpr int kQuietBytes = 4;
constexpr std::chrono::milliseconds kQuietMargin{10};
// A read of what is waiting: a time-out of its own, since Wine's serial reads under a time-out
// of nothing at all wait for a byte.
constexpr std::chrono::milliseconds kWaitingNow{1};

std::chrono::milliseconds WireTime(int bytes, std::uint32_t bitsPerSecond)
{
    const std::uint64_t bits = 10ull * static_cast<std::uint64_t>(bytes);
    return std::chrono::milliseconds((bits * 1000 + bitsPerSecond - 1) / bitsPerSecond);  // rounded up
}

// The port's time-outs as they were, put back when the caller is done with its own (unless a
// port failure is on its way: the job ends with it).
class TKeptTimeouts {
public:
    explicit TKeptTimeouts(TComPort& port) : port_(port), kept_(port.Settings().Timeouts) {}
    ~TKeptTimeouts()
    {
        if (std::uncaught_exceptions() == 0)
            port_.SetTimeouts(kept_);
    }
    TKeptTimeouts(const TKeptTimeouts&) = delete;
    TKeptTimeouts& operator=(const TKeptTimeouts&) = delete;

    // The next reads end `wait` after they start, however many bytes they asked for.
    void ReadsWait(std::chrono::milliseconds wait)
    {
        TComTimeouts timeouts = kept_;
        timeouts.ReadTotalMultiplier = 0;
        timeouts.ReadTotalConstant = static_cast<int>(wait.count());
        port_.SetTimeouts(timeouts);
    }

private:
    TComPort& port_;
    TComTimeouts kept_;
};

// Reads and throws away until a read of `quiet` brings nothing (or the longest wait is over).
int DiscardUntilQuietFor(TComPort& port, std::chrono::milliseconds quiet)
{
    TKeptTimeouts timeouts(port);
    timeouts.ReadsWait(quiet);
    const auto end = std::chrono::steady_clock::now() + kLongestQuietWait;
    std::array<std::uint8_t, 64> bytes{};
    int discarded = 0;
    for (;;) {
        const int received = port.Read(bytes.data(), static_cast<int>(bytes.size()));
        discarded += received;
        if (received == 0 || std::chrono::steady_clock::now() >= end)
            return discarded;
    }
}

// One try of the scan: the read frame out, then the answer's first byte and, once it has
// come, the rest, each with a wait of its own.
TReadResult ScanTry(TComPort& port, TKeptTimeouts& timeouts, std::uint32_t bitsPerSecond)
{
    TIOBuffer buffer{};  // each try on a clean buffer: no earlier byte can complete it
    port.DiscardStaleInput();
    BuildReadFrame(buffer);
    timeouts.ReadsWait(ScanFirstByteWait(bitsPerSecond));
    port.Write(buffer.data(), kReadFrameLength);
    int received = port.Read(buffer.data(), 1);
    if (received == 1) {
        timeouts.ReadsWait(ScanRestWait(bitsPerSecond));
        received += port.Read(buffer.data() + 1, kConfigReplyLength - 1);
    }
    return JudgeReply(buffer, received);
}

// What one try heard: the answer in its waits and the bytes that came after them.
struct TTryHeard {
    std::uint32_t rate;
    TReadResult answer;
    int late = 0;
};

std::string HeardInWords(const TTryHeard& heard)
{
    const int inTime = static_cast<int>(heard.answer.received.size());
    const std::string at = " at " + std::to_string(heard.rate) + " bit/s";
    if (inTime == 0)
        return "Late answer" + at + " (" + std::to_string(heard.late) + " bytes after the wait)";
    const std::string late = heard.late > 0 ? ", " + std::to_string(heard.late) + " more late" : "";
    if (inTime < kConfigReplyLength)
        return "Incomplete answer" + at + " (" + std::to_string(inTime) + " of " + std::to_string(kConfigReplyLength) +
               " bytes" + late + ")";
    return "Answer outside the band" + at + " (" + std::to_string(heard.answer.frequency.value_or(0)) + " Hz" + late +
           ")";
}

// "No answer at 9600, 4800, 2400 or 1200 bit/s." when nothing came at all; otherwise each try
// that heard something, in order, a repeated one said once with how often.
std::string MissInWords(const std::vector<TTryHeard>& tries)
{
    std::vector<std::string> clauses;
    std::vector<int> repeats;
    std::vector<std::string> rates;
    for (const TTryHeard& heard : tries) {
        const std::string rate = std::to_string(heard.rate);
        if (rates.empty() || rates.back() != rate)
            rates.push_back(rate);
        if (heard.answer.received.empty() && heard.late == 0)
            continue;
        const std::string clause = HeardInWords(heard);
        if (!clauses.empty() && clauses.back() == clause) {
            ++repeats.back();
            continue;
        }
        clauses.push_back(clause);
        repeats.push_back(1);
    }
    if (clauses.empty())
        return "No answer at " + ListInWords(rates, "or") + " bit/s.";
    std::string words;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        words += (i > 0 ? "; " : "") + clauses[i];
        if (repeats[i] > 1)
            words += ", " + std::to_string(repeats[i]) + " times";
    }
    return words + ".";
}

// The rate table's indexes in the order the scan tries them.
std::vector<int> ScanOrder(std::optional<int> rateHint)
{
    std::vector<int> order;
    if (rateHint && RateTableRow(*rateHint))
        order.push_back(*rateHint);
    for (int index = kRateCount - 1; index >= 0; --index) {
        if (!rateHint || index != *rateHint)
            order.push_back(index);
    }
    return order;
}

}  // namespace

bool WorthRetrying(const TReadResult& answer)
{
    return answer.received.size() < std::size_t{kConfigReplyLength} || !answer.Succeeded();
}

std::chrono::milliseconds QuietLineTime(std::uint32_t bitsPerSecond)
{
    return WireTime(kQuietBytes, bitsPerSecond) + kQuietMargin;
}

int DiscardUntilQuiet(TComPort& port, std::uint32_t bitsPerSecond)
{
    return DiscardUntilQuietFor(port, QuietLineTime(bitsPerSecond));
}

TReadResult ReadWithRetries(TPortSession& session, int rateIndex, int retries)
{
    TModuleState state;
    const std::uint32_t bitsPerSecond = RateTableRow(rateIndex)->serialRate;
    std::optional<TReadResult> taken;
    TReadResult last;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            // A late answer to the try before must not pass for this one's.
            DiscardUntilQuiet(session.Port(), bitsPerSecond);
            session.ServeIdle();
        }
        last = ReadModule(session.Port(), state, rateIndex);
        if (!WorthRetrying(last))
            return last;
        if (last.Succeeded())
            taken = last;
        if (attempt >= retries)
            return taken.value_or(last);
    }
}

TScanFinding ScanRates(TPortSession& session, std::optional<int> rateHint, int retries)
{
    TComPort& port = session.Port();
    TKeptTimeouts timeouts(port);
    std::vector<TTryHeard> tries;
    for (const int index : ScanOrder(rateHint)) {
        const TRateRow row = *RateTableRow(index);
        for (int attempt = 0; attempt <= retries; ++attempt) {
            // What came since the last try's waits ended is that try's late answer.
            if (port.Connected() && !tries.empty())
                tries.back().late += DiscardUntilQuietFor(port, kWaitingNow);
            port.SetBaudRate(row.portSetting);
            port.Open();
            // What a wrong rate left on the line goes before the next try, as between two reads.
            session.ServeIdle();

            TReadResult answer = ScanTry(port, timeouts, row.serialRate);
            if (!WorthRetrying(answer)) {
                TScanFinding finding;
                finding.rateIndex = index;
                finding.answer = std::move(answer);
                return finding;
            }
            tries.push_back({row.serialRate, std::move(answer)});
        }
    }
    // The last try has no next one to find its late answer: listen as long as a whole answer
    // would have taken.
    tries.back().late += DiscardUntilQuietFor(port, ScanRestWait(tries.back().rate));
    TScanFinding finding;
    finding.failure = MissInWords(tries);
    return finding;
}

std::chrono::milliseconds ScanFirstByteWait(std::uint32_t bitsPerSecond)
{
    return WireTime(kReadFrameLength + 1, bitsPerSecond) + kScanAnswerMargin;
}

std::chrono::milliseconds ScanRestWait(std::uint32_t bitsPerSecond)
{
    return WireTime(kConfigReplyLength - 1, bitsPerSecond) + kScanAnswerMargin;
}
