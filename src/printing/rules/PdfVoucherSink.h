#pragma once

#include "printing/rules/VoucherSink.h"

#include <QString>

namespace quorvane {

// Writes each voucher as its own one-page PDF file (the 70 × 180 mm template page) into a
// folder: proofs, and print runs without a printer. The file is named after the serial
// ("禮卷-0000000501.pdf"); the receipt has job id 0 and the file's path.
class PdfVoucherSink : public VoucherSink {
public:
    // The folder is created on the first voucher when it does not exist.
    explicit PdfVoucherSink(QString folder);

    // The file of a serial in the folder.
    QString filePath(qint64 serial) const;

    // A folder that cannot be created or a file that cannot be written is a Failure naming it;
    // an existing file of the same serial is replaced only once the new one is complete.
    PrintReceipt print(const VoucherRenderer& renderer, qint64 serial, qint64 checkCode) override;

private:
    QString folder_;
};

}  // namespace quorvane
