/*
 * Decides what the module answers to a complete frame and what a write changes in its settings.
 * React builds the regular reply or a refusal, then lets the fault reshape it. It does not alter
 * the settings itself: applyWrite tells the caller to run ApplyWrite once the answer is out. Read
 * and write frames are told apart by length alone.
 */
#include "sim/ModuleReaction.h"

#include <algorithm>

#include "protocol/Frames.h"

namespace {

using Fault = TSimulatedModule::Fault;

void AppendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t FrameValue(const std::vector<std::uint8_t>& frame)
{
    // Needs at least 7 bytes, which callers ensure by testing IsWrite first. Bytes 19 CF 0E 40
    // give 433000000.
    return (std::uint32_t{frame[3]} << 24) | (std::uint32_t{frame[4]} << 16) | (std::uint32_t{frame[5]} << 8)
        | std::uint32_t{frame[6]};
}

bool IsWrite(const std::vector<std::uint8_t>& frame)
{
    return frame.size() == static_cast<std::size_t>(kWriteFrameLength);
}

}  // namespace

std::vector<std::uint8_t> ConfigurationReply(const TRadioSettings& state)
{
    std::vector<std::uint8_t> reply;
    reply.reserve(kConfigReplyLength);
    AppendBigEndian(reply, state.frequency);
    AppendBigEndian(reply, state.pairedRate);
    AppendBigEndian(reply, state.serialRate);
    // Pads the three 4-byte values with zeros up to the full reply length.
    reply.resize(kConfigReplyLength, 0);
    return reply;
}

TReaction React(const std::vector<std::uint8_t>& frame, const TRadioSettings& state, const TFaultSettings& faults)
{
    TReaction reaction;
    if (faults.fault == Fault::Silent)
        return reaction;

    std::vector<std::uint8_t> answer;
    if (!IsWrite(frame)) {
        answer = ConfigurationReply(state);
    } else if (faults.fault == Fault::WrongAck || (faults.fault == Fault::WrongRateAck && frame[2] == cmdWriteSerialRate)) {
        // applyWrite stays false here, so a refused write leaves the settings as they were.
        answer = {'N', 'O', '\r', '\n'};
    } else {
        answer.assign(kAcknowledgement.begin(), kAcknowledgement.end());
        reaction.applyWrite = true;
    }

    switch (faults.fault) {
    case Fault::ShortReply:
        // Clamped at both ends: a negative length gives an empty answer, and one beyond the
        // answer's size leaves it whole. A shortened acknowledgement still applies the write.
        answer.resize(std::min(static_cast<std::size_t>(std::max(faults.shortLength, 0)), answer.size()));
        break;
    case Fault::LateReply:
        reaction.delay = std::max(faults.lateDelay, std::chrono::milliseconds{0});
        break;
    case Fault::ExtraBytes:
        answer.insert(answer.end(), faults.extraBytes.begin(), faults.extraBytes.end());
        break;
    default:
        break;
    }
    reaction.answer = std::move(answer);
    return reaction;
}

void ApplyWrite(const std::vector<std::uint8_t>& frame, TRadioSettings& state)
{
    if (!IsWrite(frame))
        return;
    const std::uint32_t value = FrameValue(frame);
    switch (frame[2]) {
    case cmdWriteFrequency:
        state.frequency = value;
        break;
    case cmdWritePairedRate:
        state.pairedRate = value;
        break;
    case cmdWriteSerialRate:
        state.serialRate = value;
        break;
    default:
        break;
    }
}
