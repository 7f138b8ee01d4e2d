/*
 * Writes each voucher as a one-page PDF file in a folder. The file path is derived from the serial
 * through SerialText. The file goes through QSaveFile, so the page is drawn into a temporary file
 * that replaces the target only on commit. Every failure becomes a Failure naming the folder or
 * file and giving Qt's error text.
 */
#include "printing/rules/PdfVoucherSink.h"

#include "core/Failure.h"
#include "documents/rules/VoucherRenderer.h"
#include "printing/rules/TicketPrintRun.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace quorvane {

namespace {

const QString kSource = QStringLiteral("PdfVoucherSink");
constexpr int kDotsPerInch = 600;

}  // namespace

PdfVoucherSink::PdfVoucherSink(QString folder) : folder_(std::move(folder)) {}

QString PdfVoucherSink::filePath(qint64 serial) const {
    return QDir(folder_).filePath(QStringLiteral("禮卷-") + SerialText(serial) +
                                  QStringLiteral(".pdf"));
}

PrintReceipt PdfVoucherSink::print(const VoucherRenderer& renderer, qint64 serial,
                                   qint64 checkCode) {
    // mkpath also succeeds when the folder already exists, so it runs on every voucher.
    if (!QDir().mkpath(folder_)) {
        throw Failure(0, QStringLiteral("無法建立資料夾：") + QDir::toNativeSeparators(folder_),
                      kSource);
    }
    const QString path = filePath(serial);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Failure(0,
                      QStringLiteral("無法寫入檔案：") + QDir::toNativeSeparators(path) +
                          QStringLiteral("（") + file.errorString() + QStringLiteral("）"),
                      kSource);
    }
    {
        QPdfWriter writer(&file);
        // 600 dots per inch sets the device resolution the renderer draws at on this page.
        writer.setResolution(kDotsPerInch);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(VoucherRenderer::kPageWidthMillimetres,
                                                          VoucherRenderer::kPageHeightMillimetres),
                                                   QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(),
                                         QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("禮卷 ") + SerialText(serial));
        // The writer is destroyed at the end of this scope, before commit, so the PDF is finished
        // when the file is committed.
        renderer.render(writer, checkCode);
    }
    // If commit fails, the temporary file is discarded and any earlier file for the serial stays
    // as it was.
    if (!file.commit()) {
        throw Failure(0,
                      QStringLiteral("無法寫入檔案：") + QDir::toNativeSeparators(path) +
                          QStringLiteral("（") + file.errorString() + QStringLiteral("）"),
                      kSource);
    }
    // Job id 0 marks a receipt that has no spooler job.
    return PrintReceipt{0, path};
}

}  // namespace quorvane
