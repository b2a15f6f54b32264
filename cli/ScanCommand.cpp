#include "cli/ScanCommand.h"

#include "cli/ScanWait.h"
#include "operations/ReadOperation.h"
#include "operations/StatusTexts.h"
#include "protocol/Frames.h"
#include "protocol/RateTable.h"

TPortOutcome RunScan(TPortSession& session)
{
    TComPort& port = session.Port();
    TComTimeouts timeouts = port.Settings().Timeouts;
    TPortOutcome outcome;
    outcome.message = "No answer at 9600, 4800, 2400 or 1200 bit/s.";

    for (int index = kRateCount - 1; index >= 0; --index) {
        const TRateRow row = *RateTableRow(index);
        timeouts.ReadTotalMultiplier = 0;
        timeouts.ReadTotalConstant = static_cast<int>(ScanTryWait(row.serialRate).count());
        port.SetTimeouts(timeouts);
        port.SetBaudRate(row.portSetting);
        port.Open();
        // What a wrong rate left on the line goes before the next try, as between two reads.
        session.ServeIdle();

        TIOBuffer buffer{};  // each try on a clean buffer: no earlier byte can complete it
        const TReadResult answer = ReadExchange(port, buffer);
        if (answer.received.size() == std::size_t{kConfigReplyLength} && answer.Succeeded()) {
            outcome.kind = TOutcomeKind::Ok;
            outcome.rate = row.serialRate;
            outcome.frequency = answer.frequency;
            outcome.channel = *answer.channelIndex + 1;
            outcome.message = kStatusReadOk;
            return outcome;
        }
    }
    return outcome;
}
