#pragma once

#include "db/Database.h"
#include "documents/rules/VoucherRenderer.h"
#include "documents/rules/WordDocument.h"
#include "printing/rules/TicketPrintRun.h"
#include "support/Fixtures.h"

#include <QString>

// What the print-run tests over spooler and processes start from: a voucher template, a sample
// whose issuer has quota for a given number of its vouchers, and a print job of it.

namespace quorvane::test {

// A voucher template with the check code's box alone, written at `path`.
inline void WriteCheckCodeTemplate(const QString& path) {
    WordDocument document;
    document.page.widthMillimetres = VoucherRenderer::kPageWidthMillimetres;
    document.page.heightMillimetres = VoucherRenderer::kPageHeightMillimetres;
    TextBox check;
    check.name = QStringLiteral("txtTicketCheck");
    check.left = MillimetresToEmu(10);
    check.top = MillimetresToEmu(150);
    check.width = MillimetresToEmu(50);
    check.height = MillimetresToEmu(8);
    check.font = Font{QStringLiteral("新細明體"), 10};
    check.lineSpacingPoints = 12;
    document.textBoxes.append(check);
    WriteWordFile(document, path);
}

inline constexpr qint64 kFaceValue = 1000;

// Issuer K9 with an approved application covering `vouchers` vouchers of its sample K9-001
// (face value kFaceValue); returns the sample.
inline QString AddSampleWithQuota(Database& db, qint64 vouchers) {
    AddIssuer(db, QStringLiteral("K9"), QStringLiteral("晨曦百貨股份有限公司"));
    AddApplication(db,
                   Application(QStringLiteral("K9"), 1, vouchers * kFaceValue, Verdict::Approved));
    return AddSample(db, QStringLiteral("K9"), 1, kFaceValue);
}

// A job of the sample's vouchers first … last, by the clerk on `workstation`.
inline TicketPrintJob PrintJob(const QString& sample, qint64 first, qint64 last,
                               const QString& printer, const QString& templatePath,
                               const QString& workstation) {
    TicketPrintJob job;
    job.sample = sample;
    job.firstSerial = first;
    job.lastSerial = last;
    job.printerName = printer;
    job.templatePath = templatePath;
    job.idUser = kClerk.IdUser;
    job.workstationName = workstation;
    job.workstationIP = QStringLiteral("127.0.0.1");
    job.userNameOS = QStringLiteral("clerk");
    return job;
}

// An observer that lets the run go on: no cancel, no template generation.
class QuietObserver : public PrintRunObserver {
public:
    void RefreshStatus(const QString&) override {}
    bool CancelJob() override { return false; }
    void TicketSaved(qint64) override {}
    bool GenerateTemplate(const QString&, const QString&) override { return false; }
};

}  // namespace quorvane::test
