/*
 * Builds a voucher sample's print template as a Word document and places the twelve text boxes of
 * layout 0 for both that template and the confirmation letter. The sample's texts come from the
 * screen or from StoredTicketTemplateTexts, which reads OR_TicketForm and then the issuer through
 * ReadSampleIssuer. AddTicketTemplateShapes walks the box names in a fixed order. For each name,
 * CreateTicketTemplateShape reads the layout row, maps it through PlaceShape for the chosen
 * ShapeMode and converts millimetres to EMU. CreateTicketDocumentsTemplate builds the document
 * first, then creates the folder and writes the file. The remaining functions only compose dialog
 * texts and exception locations.
 */
#include "documents/rules/TicketTemplates.h"

#include "core/DocumentFolders.h"
#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "db/FieldReaders.h"
#include "documents/rules/TemplateLayouts.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace quorvane {

namespace {

const QString kSource = QStringLiteral("TicketTemplates");

// The voucher's short side: the width of the template page it is turned onto.
constexpr double kVoucherHeightMillimetres = 70;
// The one box whose absence makes generation report failure; AddTicketTemplateShapes and
// CreateTicketDocumentsTemplate compare against this same string.
const QString kIssuerName = QStringLiteral("txtNameCompany");

// A single 70 × 180 mm portrait page with no side, header or footer margins. Boxes anchored to the
// page therefore measure from its true edge.
PageSetup TemplatePage() {
    PageSetup page;
    page.widthMillimetres = 70;
    page.heightMillimetres = 180;
    page.landscape = false;
    page.topMillimetres = 10;
    page.bottomMillimetres = 5;
    page.leftMillimetres = 0;
    page.rightMillimetres = 0;
    page.headerMillimetres = 0;
    page.footerMillimetres = 0;
    return page;
}

}  // namespace

// Example for Template with zero offsets: a row at left 20, top 10, 50 wide and 8 high lands at
// left 70−8−10 = 52, top 20, 8 wide and 50 high. Width and height swap because the voucher is
// turned. Confirmation keeps the row's size and only adds the document offsets.
BoxPlacement PlaceShape(double shapeLeft, double shapeTop, double shapeWidth, double shapeHeight,
                        ShapeMode mode, const PrintOffsetValues& offsets) {
    if (mode == ShapeMode::Template) {
        // Turned a quarter turn clockwise: the voucher's top edge runs down the page's right
        // side, so a box's distance from that edge becomes its distance from the right.
        return {kVoucherHeightMillimetres - shapeHeight - shapeTop + offsets.templateTop,
                shapeLeft + offsets.templateLeft, shapeHeight, shapeWidth};
    }
    // Measured from the front image's top left corner: a row's place on the voucher is its
    // place on the image.
    return {shapeLeft + offsets.ticketFormLeft, shapeTop + offsets.ticketFormTop, shapeWidth,
            shapeHeight};
}

bool CreateTicketTemplateShape(Database& db, QList<TextBox>& boxes, const QString& nameShape,
                               const QString& text, ShapeMode mode,
                               const PrintOffsetValues& offsets) {
    // Stays empty when layout 0 has no row for this name; that case and a failed step are both
    // told apart from success after the step.
    std::optional<ShapeLayout> layout;
    TextBox box;
    Procedure procedure(TicketTemplateShapeLocation());
    // The box is appended only after the step reports Done. A step that is read again therefore
    // overwrites the same local box instead of adding a duplicate.
    const StepOutcome outcome = procedure.step([&] {
        layout = TemplateLayouts(db).read(nameShape);
        if (!layout) {
            return;
        }
        const BoxPlacement place =
            PlaceShape(layout->ShapeLeft, layout->ShapeTop, layout->ShapeWidth, layout->ShapeHeight,
                       mode, offsets);
        box.name = nameShape;
        // Template boxes are anchored to the page, and letter boxes to the front image's
        // paragraph, so they follow the image wherever the letter's text places it.
        box.reference = mode == ShapeMode::Template ? BoxReference::Page : BoxReference::Paragraph;
        box.left = MillimetresToEmu(place.left);
        box.top = MillimetresToEmu(place.top);
        box.width = MillimetresToEmu(place.width);
        box.height = MillimetresToEmu(place.height);
        // The stored text orientation is honoured only on the template; on the letter the voucher
        // lies flat, so the text stays horizontal.
        box.direction = mode == ShapeMode::Template
                            ? TextDirectionFromOrientation(layout->TextOrientation)
                            : TextDirection::Horizontal;
        box.font.face = layout->FontName;
        box.font.points = layout->FontSize;
        box.font.bold = layout->FontBold;
        box.font.italic = layout->FontItalic;
        box.lineSpacingPoints = layout->ParagraphLineSpacing;
        box.text = text;
    });
    if (outcome != StepOutcome::Done || !layout) {
        return false;
    }
    boxes.append(box);
    return true;
}

void ReadSampleIssuer(Database& db, const QString& sampleNumber, TicketTemplateTexts& texts) {
    UnitOfWork unit(db);
    // The inner join means a sample whose contract has no BF_Customer row returns no row. That
    // case gets the same failure as a missing sample.
    QSqlQuery query = db.Query(Statement(
        QStringLiteral("SELECT c.NameCompany, c.NoVAT, c.NameCEO, c.AddressCompany, c.TelCompany, "
                       "c.AddressWeb FROM OR_TicketForm f INNER JOIN BF_Customer c "
                       "ON (c.NoContract = f.NoContract) WHERE (f.NoTicketForm = ?)"),
        {sampleNumber}));
    if (!query.next()) {
        throw Failure(0, kTemplateSampleMissing, kSource);
    }
    const QSqlRecord row = query.record();
    texts.issuerName = FieldText(row, QStringLiteral("NameCompany"));
    texts.noVAT = FieldText(row, QStringLiteral("NoVAT"));
    texts.nameCEO = FieldText(row, QStringLiteral("NameCEO"));
    texts.addressCompany = FieldText(row, QStringLiteral("AddressCompany"));
    texts.telCompany = FieldText(row, QStringLiteral("TelCompany"));
    texts.webAddress = FieldText(row, QStringLiteral("AddressWeb"));
}

TicketTemplateTexts StoredTicketTemplateTexts(Database& db, const QString& sampleNumber) {
    TicketTemplateTexts texts;
    {
        UnitOfWork unit(db);
        QSqlQuery query = db.Query(Statement(
            QStringLiteral("SELECT TitleTicket, NameTicket, AmountTicket, NoteTicket, "
                           "DateBeginning, DateEnd FROM OR_TicketForm WHERE (NoTicketForm = ?)"),
            {sampleNumber}));
        // No issuer data is read for a missing sample, because the failure is raised before
        // ReadSampleIssuer runs.
        if (!query.next()) {
            throw Failure(0, kTemplateSampleMissing, kSource);
        }
        const QSqlRecord row = query.record();
        texts.title = FieldText(row, QStringLiteral("TitleTicket"));
        texts.goodsName = FieldText(row, QStringLiteral("NameTicket"));
        // Read with FieldLong but stored in the qint32 faceValue.
        texts.faceValue = FieldLong(row, QStringLiteral("AmountTicket"));
        texts.notes = FieldText(row, QStringLiteral("NoteTicket"));
        texts.dateBeginning = FieldText(row, QStringLiteral("DateBeginning"));
        texts.dateEnd = FieldText(row, QStringLiteral("DateEnd"));
    }
    ReadSampleIssuer(db, sampleNumber, texts);
    return texts;
}

QString TicketTemplateFolder(const SettingsStore& settings) {
    QString folder = settings.GetPathTicketTemplate(DefaultPathTicketTemplate());
    // Either separator counts, so a path already ending in a backslash gets no extra slash; an
    // unset setting falls back to DefaultPathTicketTemplate().
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

bool AddTicketTemplateShapes(Database& db, QList<TextBox>& boxes, const TicketTemplateTexts& texts,
                             ShapeMode mode, const PrintOffsetValues& offsets) {
    // The array's order is the order the boxes are added. The face value is printed in plain
    // decimal, for example 500 as "500". The dates are joined with "～", so two empty dates give
    // "～" alone. The check box holds thirteen zeros for the print run to replace.
    const std::pair<QString, QString> shapes[] = {
        {QStringLiteral("txtTicketTitle"), texts.title},
        {QStringLiteral("txtAddressWeb"), texts.webAddress},
        {QStringLiteral("txtTicketName"), texts.goodsName},
        {QStringLiteral("txtTicketAmount"), QString::number(texts.faceValue)},
        {kIssuerName, texts.issuerName},
        {QStringLiteral("txtNoVAT"), texts.noVAT},
        {QStringLiteral("txtNameCEO"), texts.nameCEO},
        {QStringLiteral("txtAddressCompany"), texts.addressCompany},
        {QStringLiteral("txtTelCompany"), texts.telCompany},
        {QStringLiteral("txtTicketNote"), texts.notes},
        {QStringLiteral("txtTicketDate"),
         texts.dateBeginning + QStringLiteral("～") + texts.dateEnd},
        {QStringLiteral("txtTicketCheck"), kTicketCheckPlaceholder},
    };
    bool issuerNamePlaced = false;
    // Every box is tried even after one fails, so a missing row only leaves out its own box.
    for (const auto& [name, text] : shapes) {
        const bool placed = CreateTicketTemplateShape(db, boxes, name, text, mode, offsets);
        // Only the issuer-name box's result is kept, so the return value ignores whether any other
        // box was placed.
        if (name == kIssuerName) {
            issuerNamePlaced = placed;
        }
    }
    return issuerNamePlaced;
}

// The document gets only the page setup and text boxes, with no body; the boxes are positioned
// against the page.
TicketTemplateBuild BuildTicketTemplate(Database& db, const TicketTemplateTexts& texts,
                                        const PrintOffsetValues& offsets) {
    TicketTemplateBuild build;
    build.document.page = TemplatePage();
    build.issuerNamePlaced =
        AddTicketTemplateShapes(db, build.document.textBoxes, texts, ShapeMode::Template, offsets);
    return build;
}

TicketTemplateOutcome CreateTicketDocumentsTemplate(Database& db, const QString& path,
                                                    const TicketTemplateTexts& texts,
                                                    const PrintOffsetValues& offsets) {
    // Building first means a failed layout or sample read raises before any folder is created or
    // file touched.
    const TicketTemplateBuild build = BuildTicketTemplate(db, texts, offsets);
    // The folder is taken from the target path itself rather than from the settings, so any path
    // the caller passes gets its own parent folder created.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw Failure(0,
                      QStringLiteral("無法建立票卷範本資料夾：\n") +
                          QDir::toNativeSeparators(folder) +
                          QStringLiteral("\n\n請確認您有寫入上層資料夾的權限，"
                                         "或在系統設定中改選其他範本資料夾。"),
                      kSource);
    }
    // The file is written even when the issuer-name box is missing; that case is reported through
    // the outcome rather than by skipping the write.
    WriteWordFile(build.document, path);
    if (!build.issuerNamePlaced) {
        // The message names the missing box, kIssuerName, and points the user to the layout
        // setting screen; the caller shows it under kTemplateBuildTitle.
        return {false, QStringLiteral("票卷範本缺少發行人名稱：範本格式 0 沒有文字方塊「") +
                           kIssuerName +
                           QStringLiteral("」的設定。\r\n\r\n請在「E5-票卷範本格式設定」"
                                          "補上此方塊後，重新產生票卷範本檔。")};
    }
    return {true, QString()};
}

// Lines are broken with "\r\n", and the folder and file name end the text on their own lines.
QString TemplateOverwriteQuestion(const QString& folder, const QString& fileName) {
    return QStringLiteral(
               "檔案已存在，是否覆蓋？\r\n\r\n系統在產生票卷範本檔時發現舊有檔案已存在"
               "\r\n檔案位置：") +
           folder + QStringLiteral("\r\n檔案名稱：") + fileName;
}

QString TemplateMissingMessage(const QString& folder, const QString& fileName) {
    return QStringLiteral(
               "開啟失敗，檔案不存在\r\n\r\n此票卷範本檔案不存在，"
               "請檢查該檔案儲存位置及檔案，或重新產生範本檔\r\n檔案位置：") +
           folder + QStringLiteral("\r\n檔案名稱：") + fileName;
}

// Like TicketTemplateShapeLocation, this wraps a fixed routine name in ScreenLocation and carries
// no per-call data.
QString TicketTemplateLocation() {
    return ScreenLocation(QStringLiteral("modKVD_TicketPrint.CreateTicketDocumentsTemplate"));
}

QString TicketTemplateShapeLocation() {
    return ScreenLocation(QStringLiteral("modKVD_TicketPrint.CreateTicketTemplateShape"));
}

// Adds the sample and contract numbers on separate lines after the screen location, so the
// exception dialog shows which record was being generated.
QString TemplateAddNewLocation(const QString& sampleNumber, const QString& contract) {
    return ScreenLocation(QStringLiteral("frmOR_TicketForm.FormTicketTemplate_AddNew")) +
           QStringLiteral("NoTicketForm　　：") + sampleNumber +
           QStringLiteral("\r\nsNoContract　　 ：") + contract;
}

QString TemplateOpenLocation(const QString& sampleNumber) {
    return ScreenLocation(QStringLiteral("frmOR_TicketForm.FormTicketTemplate_Open")) +
           QStringLiteral("NoTicketForm　　：") + sampleNumber;
}

}  // namespace quorvane
