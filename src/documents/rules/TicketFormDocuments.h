#pragma once

#include "core/PrintOffsets.h"
#include "core/Settings.h"
#include "db/Database.h"
#include "documents/rules/TicketTemplates.h"
#include "documents/rules/WordDocument.h"

#include <QString>

namespace quorvane {

// The sample confirmation letter (禮 卷 票 樣 確 認 書) an issuer signs and faxes back: an A4
// Word document naming the issuer and the trust contract, with the voucher's front and back
// images, the sample's texts laid over the front image at the places of layout 0, and room for
// the clerk's and supervisor's marks and the issuer's seal.

// The letter folder: the workstation's PathTicketForm, or the default documents folder when
// unset; always ending with "/". The voucher images lie in the same folder.
QString TicketFormFolder(const SettingsStore& settings);
// "客戶票樣確認-" + sample + ".docx".
QString TicketFormFileName(const QString& sampleNumber);
// The two voucher images every sample's letter takes from the folder.
QString FrontImagePath(const QString& folder);  // folder + "票卷圖檔(正面).jpg"
QString BackImagePath(const QString& folder);   // folder + "票卷圖檔(背面).jpg"

// Titles and texts of the sample screen's letter operations.
inline const QString kTicketFormTitle = QStringLiteral("票樣");
inline const QString kTicketFormOverwriteTitle = QStringLiteral("產生票卷範本檔");
inline const QString kTicketFormOpenTitle = QStringLiteral("開啟現有客戶票樣確認文件");

// The question before replacing an existing letter, and the warning when opening one that does
// not exist.
QString TicketFormOverwriteQuestion(const QString& folder, const QString& fileName);
QString TicketFormMissingMessage(const QString& folder, const QString& fileName);
// Why the letter cannot be made for lack of an image: the back image's message when it is
// missing (it wins over the front's), else the front image's, else empty.
QString TicketFormImageFailure(const QString& folder);

// The issuer's data of a contract (BF_Customer; nulls as empty) over `texts`: issuer name,
// unified business number, responsible person, registered address, service telephone and web
// address. A contract without an issuer row leaves all six empty. Raises DatabaseFailure.
void ReadContractIssuer(Database& db, const QString& noContract, TicketTemplateTexts& texts);

// The letter of the sample: the A4 page, rows 1 to 9 of the body with both images, the page
// header "編號：" + sample, and the twelve boxes of layout 0 over the front image (placed in
// the confirmation mode with the document offsets, text horizontal), anchored in the image's
// paragraph and measured from the image's top left corner. The confirmation sentence names the
// trust department's fax number from the installation settings, with non-breaking hyphens. A
// missing or unreadable image is a Failure naming it.
WordDocument BuildTicketFormDocument(Database& db, const QString& sampleNumber,
                                     const TicketTemplateTexts& texts,
                                     const QString& frontImagePath, const QString& backImagePath,
                                     const PrintOffsetValues& offsets);

// Builds the letter and writes it as folder + TicketFormFileName(sample), creating the folder on
// first use and replacing an existing file only once the new one is completely written.
// Returns the file's path. A folder that cannot be created or written, a missing image or a
// failed read is a Failure; nothing is written then.
QString CreateTicketFormDocument(Database& db, const QString& sampleNumber,
                                 const TicketTemplateTexts& texts, const QString& frontImagePath,
                                 const QString& backImagePath, const QString& folder,
                                 const PrintOffsetValues& offsets);

}  // namespace quorvane
