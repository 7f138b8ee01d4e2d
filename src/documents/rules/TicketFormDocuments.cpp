#include "documents/rules/TicketFormDocuments.h"

#include "core/DocumentFolders.h"
#include "core/Failure.h"
#include "db/FieldReaders.h"
#include "db/InstallationSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QString kSource = QStringLiteral("TicketFormDocuments");

const QString kLetterFace = QStringLiteral("新細明體");

// The voucher images, 70 × 180 mm as the voucher lies.
constexpr double kImageWidthPoints = 510.25;
constexpr double kImageHeightPoints = 198.45;
// From the body's sixth row on, lines are 18 points apart (one and a half lines).
constexpr double kClosingLineSpacingPoints = 18;

PageSetup LetterPage() {
    PageSetup page;
    page.widthMillimetres = 210;
    page.heightMillimetres = 297;
    page.landscape = false;
    page.topMillimetres = 22.2;
    page.bottomMillimetres = 25.4;
    page.leftMillimetres = 30;
    page.rightMillimetres = 30;
    page.headerMillimetres = 15;
    page.footerMillimetres = 17.5;
    return page;
}

// The body is bold from the introduction on, in 12 points unless a row sets its own size.
Font BodyFont(double points = 12) {
    return Font{kLetterFace, points, true};
}

Paragraph TextParagraph(const QList<TextRun>& runs, Alignment alignment = Alignment::Left,
                        double lineSpacingPoints = 0) {
    Paragraph paragraph;
    paragraph.alignment = alignment;
    if (lineSpacingPoints > 0) {
        paragraph.lineRule = LineRule::Multiple;
        paragraph.lineSpacingPoints = lineSpacingPoints;
    }
    for (const TextRun& run : runs) {
        paragraph.content.append(run);
    }
    return paragraph;
}

// A voucher image at the start of its own line, the line as high as the image (not rounded up
// to the page's line grid): the paragraph's top left corner is the image's.
Paragraph PictureParagraph(const Picture& picture) {
    Paragraph paragraph;
    paragraph.snapToGrid = false;
    paragraph.content.append(picture);
    return paragraph;
}

// The sample table: "票　樣" over the front image (with the boxes anchored in its paragraph),
// the back image and two empty lines.
Table SampleTable(const Paragraph& front, const Picture& back) {
    Table table;
    table.preferredWidthPoints = 18.4 * kPointsPerCentimetre;
    table.indentPoints = -1.5 * kPointsPerCentimetre;
    const Paragraph empty = TextParagraph({}, Alignment::Centre);
    table.rows = {
        {TableCell{{TextParagraph({TextRun{u"票　樣"_s, BodyFont(14)}}, Alignment::Centre)}}},
        {TableCell{{front, PictureParagraph(back), empty, empty}}},
    };
    return table;
}

// The fax number with non-breaking hyphens, so that no line ends at one of them ("2712-" over
// "3456"). Its spaces stay ordinary: LibreOffice cuts a number joined by no-break spaces
// between two digits rather than moving it to the next line whole.
QString WithNonBreakingHyphens(QString number) {
    return number.replace(u'-', QChar(0x2011));
}

// The marks table at the right margin, the closing rows flowing beside it.
Table MarksTable() {
    Table table;
    table.preferredWidthPoints = 4 * kPointsPerCentimetre;
    table.rowAlignment = Alignment::Right;
    table.textWrapsAround = true;
    const Paragraph empty = TextParagraph({}, Alignment::Centre);
    table.rows = {
        {TableCell{{TextParagraph({TextRun{u"經辦"_s, BodyFont(11)}}, Alignment::Centre)}},
         TableCell{{TextParagraph({TextRun{u"主管"_s, BodyFont(11)}}, Alignment::Centre)}}},
        {TableCell{{empty, empty}}, TableCell{{empty, empty}}},
    };
    return table;
}

QString FileQuestionTail(const QString& folder, const QString& fileName) {
    return u"\r\n檔案位置："_s + folder + u"\r\n檔案名稱："_s + fileName;
}

}  // namespace

QString TicketFormFolder(const SettingsStore& settings) {
    QString folder = settings.GetPathTicketForm(DefaultPathTicketForm());
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

QString TicketFormFileName(const QString& sampleNumber) {
    return u"客戶票樣確認-"_s + sampleNumber + u".docx"_s;
}

QString FrontImagePath(const QString& folder) {
    return folder + u"票卷圖檔(正面).jpg"_s;
}

QString BackImagePath(const QString& folder) {
    return folder + u"票卷圖檔(背面).jpg"_s;
}

QString TicketFormOverwriteQuestion(const QString& folder, const QString& fileName) {
    return u"檔案已存在，是否覆蓋？\r\n\r\n系統在產生客戶票樣文件時發現舊有檔案已存在"_s +
           FileQuestionTail(folder, fileName);
}

QString TicketFormMissingMessage(const QString& folder, const QString& fileName) {
    return u"開啟失敗，找不到檔案\r\n\r\n系統找不到以下檔案"_s + FileQuestionTail(folder, fileName);
}

QString TicketFormImageFailure(const QString& folder) {
    const QString back = BackImagePath(folder);
    if (!QFileInfo::exists(back)) {
        return u"找不到票卷圖檔(背面)\r\n\r\n請檢查此檔案是否存在："_s + back;
    }
    const QString front = FrontImagePath(folder);
    if (!QFileInfo::exists(front)) {
        return u"找不到票卷圖檔(正面)\r\n\r\n請檢查此檔案是否存在："_s + front;
    }
    return {};
}

void ReadContractIssuer(Database& db, const QString& noContract, TicketTemplateTexts& texts) {
    UnitOfWork unit(db);
    QSqlQuery query = db.Query(
        Statement(u"SELECT NoVAT, NameCEO, NameCompany, TelCompany, AddressCompany, AddressWeb "
                  u"FROM BF_Customer WHERE (NoContract = ?)"_s,
                  {noContract}));
    QSqlRecord row;
    if (query.next()) {
        row = query.record();
    }
    // Without an issuer row every column reads as empty.
    const auto text = [&row](const QString& column) {
        return row.isEmpty() ? QString() : FieldText(row, column);
    };
    texts.noVAT = text(u"NoVAT"_s);
    texts.nameCEO = text(u"NameCEO"_s);
    texts.issuerName = text(u"NameCompany"_s);
    texts.telCompany = text(u"TelCompany"_s);
    texts.addressCompany = text(u"AddressCompany"_s);
    texts.webAddress = text(u"AddressWeb"_s);
}

WordDocument BuildTicketFormDocument(Database& db, const QString& sampleNumber,
                                     const TicketTemplateTexts& texts,
                                     const QString& frontImagePath, const QString& backImagePath,
                                     const PrintOffsetValues& offsets) {
    const Picture front = LoadPicture(frontImagePath, kImageWidthPoints, kImageHeightPoints);
    const Picture back = LoadPicture(backImagePath, kImageWidthPoints, kImageHeightPoints);
    const QString fax = WithNonBreakingHyphens(ReadFaxNumber(db).number);
    // The twelve boxes lie over the front image, measured from the paragraph holding it.
    Paragraph frontParagraph = PictureParagraph(front);
    AddTicketTemplateShapes(db, frontParagraph.textBoxes, texts, ShapeMode::Confirmation, offsets);

    WordDocument document;
    document.page = LetterPage();
    const double closing = kClosingLineSpacingPoints;
    document.body = {
        TextParagraph({TextRun{u"禮 卷 票 樣 確 認 書"_s, Font{kLetterFace, 24}}},
                      Alignment::Centre),
        TextParagraph({TextRun{u"　　　委託人　"_s + texts.issuerName +
                                   u"　與受託人岷澐商業銀行股份有限公司簽訂禮券信託契約，"
                                   u"今委託人依照信託本旨及信託契約約定指示受託人代為印製禮券，"
                                   u"其票券內容如下："_s,
                               BodyFont()}}),
        SampleTable(frontParagraph, back),
        TextParagraph({TextRun{
            u"以上票券內容無誤。（請確認無誤後，用印後回傳岷澐信託部FAX:"_s + fax + u"）"_s,
            BodyFont()}}),
        MarksTable(),
        TextParagraph({TextRun{u"此致"_s, BodyFont()}}, Alignment::Left, closing),
        TextParagraph({TextRun{u"    岷澐商業銀行股份有限公司"_s, BodyFont()}}, Alignment::Left,
                      closing),
        TextParagraph({TextRun{u"                    留存印鑑："_s, BodyFont()},
                       TextRun{u"　　　　　　　"_s, Font{kLetterFace, 12, true, false, true}}},
                      Alignment::Left, closing),
        TextParagraph({}, Alignment::Left, closing),
        TextParagraph({TextRun{u"中華民國   年   月   日"_s, BodyFont()}}, Alignment::Distributed,
                      closing),
    };
    document.header = {
        TextParagraph({TextRun{u"編號："_s + sampleNumber, Font{{}, 12, true}}}, Alignment::Right)};
    return document;
}

QString CreateTicketFormDocument(Database& db, const QString& sampleNumber,
                                 const TicketTemplateTexts& texts, const QString& frontImagePath,
                                 const QString& backImagePath, const QString& folder,
                                 const PrintOffsetValues& offsets) {
    const WordDocument document =
        BuildTicketFormDocument(db, sampleNumber, texts, frontImagePath, backImagePath, offsets);
    if (!QDir().mkpath(folder)) {
        throw Failure(0,
                      u"無法建立客戶票樣確認資料夾：\n"_s + QDir::toNativeSeparators(folder) +
                          u"\n\n請確認您有寫入上層資料夾的權限，"_s
                          u"或在系統設定中改選其他客戶票樣確認資料夾。"_s,
                      kSource);
    }
    const QString path = QDir(folder).filePath(TicketFormFileName(sampleNumber));
    WriteWordFile(document, path);
    return path;
}

}  // namespace quorvane
