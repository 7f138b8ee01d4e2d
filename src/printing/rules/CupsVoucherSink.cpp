/*
 * Prints vouchers on a CUPS queue, one spooler job each. Each voucher is drawn into an in-memory
 * PDF page and handed to cupsqueue::SubmitPdf together with a custom media size that matches the
 * page. checkPrinter runs in begin and again before every print. It reads the queue through
 * cupsqueue::ReadPrinter and turns not-found, unreachable, stopped and rejecting states into
 * Failures with user-facing text.
 */
#include "printing/rules/CupsVoucherSink.h"

#include "core/Failure.h"
#include "documents/rules/VoucherRenderer.h"
#include "printing/rules/CupsQueue.h"
#include "printing/rules/TicketPrintRun.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>

#include <utility>

namespace quorvane {

namespace {

const QString kSource = QStringLiteral("CupsVoucherSink");

QString printerText(const QString& name) {
    return QStringLiteral("印表機[ ") + name + QStringLiteral(" ]");
}

}  // namespace

QByteArray VoucherPdf(const VoucherRenderer& renderer, qint64 checkCode) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer sits in its own scope so it is destroyed, and done with the buffer, before
        // pdf is returned.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(
            QSizeF(VoucherRenderer::kPageWidthMillimetres, VoucherRenderer::kPageHeightMillimetres),
            QPageSize::Millimeter));
        // Zero margins let the renderer use the whole 70 × 180 mm page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("禮卷"));
        renderer.render(writer, checkCode);
    }
    return pdf;
}

QString VoucherMedia() {
    // Builds the IPP custom-media form from the same constants as the PDF page, so the requested
    // media and the page size agree.
    return QStringLiteral("Custom.%1x%2mm")
        .arg(VoucherRenderer::kPageWidthMillimetres)
        .arg(VoucherRenderer::kPageHeightMillimetres);
}

CupsVoucherSink::CupsVoucherSink(QString printerName) : printerName_(std::move(printerName)) {}

void CupsVoucherSink::begin() {
    checkPrinter();
}

void CupsVoucherSink::checkPrinter() const {
    // An unset printer is rejected before CUPS is contacted, using status 0.
    if (printerName_.isEmpty()) {
        throw Failure(
            0, QStringLiteral("尚未設定票卷印表機，請至「E3-使用者環境設定」設定系統預設印表機"),
            kSource);
    }
    cupsqueue::PrinterAttributes printer;
    try {
        printer = cupsqueue::ReadPrinter(printerName_);
    } catch (const Failure& failure) {
        // Only kStatusNotFound means the queue is missing. Every other status from ReadPrinter is
        // reported as the print service being unreachable, with libcups's text appended.
        if (failure.number() == cupsqueue::kStatusNotFound) {
            throw Failure(failure.number(),
                          QStringLiteral("找不到") + printerText(printerName_) +
                              QStringLiteral("，請至「E3-使用者環境設定」重新設定票卷印表機"),
                          kSource);
        }
        throw Failure(failure.number(),
                      QStringLiteral("無法連線列印服務（CUPS），請確認列印服務已啟動：") +
                          failure.description(),
                      kSource);
    }
    // A "paused" reason is treated like a stopped state.
    if (printer.state == cupsqueue::StateStopped ||
        printer.stateReasons.contains(QStringLiteral("paused"))) {
        throw Failure(0,
                      printerText(printerName_) +
                          QStringLiteral("已暫停，請檢查印表機並恢復列印（cupsenable）後再印票"),
                      kSource);
    }
    if (!printer.acceptingJobs) {
        throw Failure(
            0,
            printerText(printerName_) +
                QStringLiteral("不接受列印工作，請檢查印表機並恢復接受工作（cupsaccept）後再印票"),
            kSource);
    }
}

PrintReceipt CupsVoucherSink::print(const VoucherRenderer& renderer, qint64 serial,
                                    qint64 checkCode) {
    // Checking again before drawing catches a queue that was stopped or started rejecting jobs
    // after begin.
    checkPrinter();
    const QByteArray pdf = VoucherPdf(renderer, checkCode);
    PrintReceipt receipt;
    try {
        receipt.jobId = cupsqueue::SubmitPdf(
            printerName_, QStringLiteral("禮卷 ") + SerialText(serial), VoucherMedia(), pdf);
    } catch (const Failure& failure) {
        // The IPP status from SubmitPdf is kept as the number; only the text gains the serial and
        // the printer.
        throw Failure(failure.number(),
                      QStringLiteral("票卷 ") + SerialText(serial) + QStringLiteral(" 送往") +
                          printerText(printerName_) + QStringLiteral("失敗：") +
                          failure.description(),
                      kSource);
    }
    receipt.destination = printerName_;
    return receipt;
}

}  // namespace quorvane
