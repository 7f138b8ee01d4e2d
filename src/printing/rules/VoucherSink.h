#pragma once

#include <QString>

namespace quorvane {

class VoucherRenderer;

// What became of one voucher handed to a sink.
struct PrintReceipt {
    // The spooler's job id; 0 when the voucher did not go through a spooler (a PDF proof).
    qint64 jobId = 0;
    // The printer queue the job went to, or the file the voucher was written to.
    QString destination;
};

// Where a print run sends its vouchers: one call per voucher, in serial order. The run reads
// the template once and hands the same renderer to every call.
class VoucherSink {
public:
    virtual ~VoucherSink() = default;

    // Checks, before the run writes anything, that the sink can take vouchers now (a printer
    // that is missing, stopped or not accepting jobs): a Failure saying what to do otherwise.
    virtual void begin() {}

    // Draws the voucher with `checkCode` and submits it. Throws a Failure (the printer or file
    // refused it) only when no part of the voucher was submitted, so that a failed voucher is
    // known not to be printed; the run never submits the same voucher twice on its own.
    virtual PrintReceipt print(const VoucherRenderer& renderer, qint64 serial,
                               qint64 checkCode) = 0;
};

}  // namespace quorvane
