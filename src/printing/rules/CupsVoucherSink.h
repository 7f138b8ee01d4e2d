#pragma once

#include "printing/rules/VoucherSink.h"

#include <QByteArray>
#include <QString>

namespace quorvane {

// The voucher drawn by `renderer` with `checkCode` as a one-page PDF in memory: the 70 × 180 mm
// template page, no margins. What the CUPS sink submits.
QByteArray VoucherPdf(const VoucherRenderer& renderer, qint64 checkCode);

// The media a voucher job asks for: the template page's own size, "Custom.70x180mm", so that the
// voucher is printed at its size rather than fitted to the queue's default paper.
QString VoucherMedia();

// Prints each voucher on a CUPS queue as its own spooler job: the voucher's PDF page (VoucherPdf)
// submitted through libcups, so that the job id is known. The receipt has the job id and the
// queue's name.
//
// The queue is checked when the sink is made, before the run writes anything, and again before
// each voucher is drawn: a queue the scheduler does not have, one that is stopped or one that
// does not accept jobs is a Failure whose text names the printer and what to do, and so is a
// scheduler that cannot be reached.
class CupsVoucherSink : public VoucherSink {
public:
    // `printerName` is the CUPS queue, the configured voucher printer.
    explicit CupsVoucherSink(QString printerName);

    const QString& printerName() const { return printerName_; }

    // No printer set, a queue the scheduler does not have, a stopped one or one not accepting
    // jobs is a Failure naming the printer and what to do.
    void begin() override;

    // A refused or failed submission is a Failure naming the voucher and the printer; a job the
    // scheduler took but could not be given its document is cancelled first.
    PrintReceipt print(const VoucherRenderer& renderer, qint64 serial, qint64 checkCode) override;

private:
    void checkPrinter() const;

    QString printerName_;
};

}  // namespace quorvane
