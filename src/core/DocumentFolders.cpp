/*
 * Builds the default document folder paths under a "Quorvane" folder in the user's documents
 * location, and the names of voucher print templates. Paths are built again on each call and
 * nothing here creates a folder.
 */
#include "core/DocumentFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvane {

namespace {

// The user's "Quorvane" documents folder, without a trailing "/".
QString documentsRoot() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the generic data location when the platform reports no documents folder.
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }
    return QDir::cleanPath(base + QStringLiteral("/Quorvane"));
}

}  // namespace

QString DefaultPathTicketTemplate() {
    return documentsRoot() + QStringLiteral("/票卷列印範本檔/");
}

QString DefaultPathTicketForm() {
    return documentsRoot() + QStringLiteral("/客戶票樣確認/");
}

QString DefaultPathExport() {
    return documentsRoot() + QStringLiteral("/報表匯出/");
}

QString TicketTemplateName(const QString& sampleNumber) {
    return QStringLiteral("票卷範本-") + sampleNumber;
}

QString TicketTemplateFileName(const QString& sampleNumber) {
    return TicketTemplateName(sampleNumber) + QStringLiteral(".dotx");
}

}  // namespace quorvane
