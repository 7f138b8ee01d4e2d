/*
 * Builds ticket templates for a sample stored in the test database and checks them by reading the
 * written Word file back. SetUp adds an issuer and a sample, then fills their customer and
 * ticket-form fields. Each test takes the texts with StoredTicketTemplateTexts and hands them,
 * with print offsets, to CreateTicketDocumentsTemplate, or to CreateTicketTemplateShape for a
 * single box. Between builds, tests edit layout rows in ST_TicketPrintTemplate to change fonts,
 * directions, places or presence, and moveLayout puts a hidden row back before the next case.
 * ReadTextBoxes and Find then compare box names, texts and positions in millimetres.
 */
#include "documents/rules/TicketTemplates.h"

#include "core/DocumentFolders.h"
#include "core/Failure.h"
#include "support/Fixtures.h"
#include "support/ScriptedFailures.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Positions written in EMU come back within a hundredth of a millimetre.
constexpr double kTolerance = 0.01;

// Contract number shared by the issuer row, the customer update and the sample, so all three refer
// to the same issuer.
const QString kContract = u"A123"_s;

// Fixture on test::BackendTest whose db() is the database under test; each test gets its own
// folder_, so a template written by one test is not seen by another.
class TicketTemplateTest : public test::BackendTest {
protected:
    void SetUp() override {
        test::BackendTest::SetUp();
        // Every path() lies under this folder, so a failed creation stops the test before any
        // build.
        ASSERT_TRUE(folder_.isValid());
        test::AddIssuer(db(), kContract, u"晨曦百貨股份有限公司"_s, u"12345678"_s);
        // Fills the issuer fields the template shows besides name and tax number; they come back
        // in the boxes txtNameCEO, txtAddressCompany, txtTelCompany and txtAddressWeb.
        db().ConnExecute(
            Statement(u"UPDATE BF_Customer SET NameCEO = ?, AddressCompany = ?, TelCompany = ?, "
                      u"AddressWeb = ? WHERE NoContract = ?"_s,
                      {u"林董事"_s, u"臺北市中山區南京東路一段1號"_s, u"02-2345-6789"_s,
                       u"https://www.example.com.tw"_s, kContract}));
        // The returned sample number keys the ticket form updated below and names the template
        // file; the 1000 comes back as the txtTicketAmount text.
        sample_ = test::AddSample(db(), kContract, 1, 1000);
        // The title and note use CRLF line breaks, which the template holds as single LF, and the
        // two dates are joined into the one txtTicketDate text.
        db().ConnExecute(Statement(
            u"UPDATE OR_TicketForm SET TitleTicket = ?, NameTicket = ?, NoteTicket = ?, "
            u"DateBeginning = ?, DateEnd = ? WHERE NoTicketForm = ?"_s,
            {u"晨曦百貨\r\n禮券"_s, u"商品禮券"_s, u"一、本券不找零。\r\n二、請妥善保管。"_s,
             u"2024/01/01"_s, u"2025/02/01"_s, sample_}));
    }

    // Template file inside a 範本 subfolder that the fixture does not create, so the build has to
    // make the folder itself.
    QString path() const { return folder_.filePath(u"範本/"_s) + TicketTemplateFileName(sample_); }

    // Sets the place and size of one box's layout-0 row, in the millimetres the expected values
    // use; rows on other layout numbers are untouched.
    void setLayout(const QString& name, double left, double top, double width, double height) {
        db().ConnExecute(
            Statement(u"UPDATE ST_TicketPrintTemplate SET ShapeLeft = ?, "
                      u"ShapeTop = ?, ShapeWidth = ?, ShapeHeight = ? "
                      u"WHERE IdTemplate = 0 AND NameShape = ?"_s,
                      {left, top, width, height, name}));
    }

    // Moves the box's row to another layout number, where layout 0 does not see it.
    void moveLayout(const QString& name, int from, int to) {
        // Only a row still on layout from moves, so a second call with from and to swapped
        // restores it.
        db().ConnExecute(
            Statement(u"UPDATE ST_TicketPrintTemplate SET IdTemplate = ? "
                      u"WHERE IdTemplate = ? AND NameShape = ?"_s,
                      {to, from, name}));
    }

    // Returns a copy of the first box with that name, or nullopt, so tests can check that a box is
    // absent as well as check its fields.
    static std::optional<TextBox> Find(const QList<TextBox>& boxes, const QString& name) {
        for (const TextBox& box : boxes) {
            if (box.name == name) {
                return box;
            }
        }
        return std::nullopt;
    }

    QTemporaryDir folder_;
    QString sample_;
};

// Builds with zero offsets and expects exactly twelve boxes in layout order, with CRLF read back
// as LF, the dates joined by ～ and the check box holding thirteen zeros.
TEST_P(TicketTemplateTest, TemplateHoldsTheSampleAndIssuerTextsInLayoutOrder) {
    const TicketTemplateTexts texts = StoredTicketTemplateTexts(db(), sample_);
    const TicketTemplateOutcome outcome =
        CreateTicketDocumentsTemplate(db(), path(), texts, PrintOffsetValues{});
    EXPECT_TRUE(outcome.built) << outcome.message.toStdString();

    const QList<TextBox> boxes = ReadTextBoxes(path());
    const std::pair<QString, QString> expected[] = {
        {u"txtTicketTitle"_s, u"晨曦百貨\n禮券"_s},
        {u"txtAddressWeb"_s, u"https://www.example.com.tw"_s},
        {u"txtTicketName"_s, u"商品禮券"_s},
        {u"txtTicketAmount"_s, u"1000"_s},
        {u"txtNameCompany"_s, u"晨曦百貨股份有限公司"_s},
        {u"txtNoVAT"_s, u"12345678"_s},
        {u"txtNameCEO"_s, u"林董事"_s},
        {u"txtAddressCompany"_s, u"臺北市中山區南京東路一段1號"_s},
        {u"txtTelCompany"_s, u"02-2345-6789"_s},
        {u"txtTicketNote"_s, u"一、本券不找零。\n二、請妥善保管。"_s},
        {u"txtTicketDate"_s, u"2024/01/01～2025/02/01"_s},
        {u"txtTicketCheck"_s, u"0000000000000"_s},
    };
    // Stops before indexing when the count differs, since boxes[i] would run past a shorter list.
    ASSERT_EQ(boxes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(boxes[int(i)].name, expected[i].first);
        EXPECT_EQ(boxes[int(i)].text, expected[i].second) << expected[i].first.toStdString();
    }

    // Fonts, spacing and direction come from the layout rows as installed.
    const TextBox& title = boxes[0];
    EXPECT_EQ(title.font.face, u"標楷體"_s);
    EXPECT_EQ(title.font.points, 26);
    EXPECT_TRUE(title.font.bold);
    EXPECT_FALSE(title.font.italic);
    EXPECT_EQ(title.lineSpacingPoints, 28);
    EXPECT_EQ(title.direction, TextDirection::Downward);
    // Index 4 is txtNameCompany in the order checked above.
    const TextBox& company = boxes[4];
    EXPECT_EQ(company.font.face, u"新細明體"_s);
    EXPECT_EQ(company.font.points, 11);
    EXPECT_FALSE(company.font.bold);
    EXPECT_EQ(company.lineSpacingPoints, 13);
}

TEST_P(TicketTemplateTest, TemplateFollowsTheRowsFontAndDirection) {
    // Orientation 2 is Upward, and every other changed column must be read back as written, so it
    // is the row and not a default that decides the box.
    db().ConnExecute(Statement(
        u"UPDATE ST_TicketPrintTemplate SET TextOrientation = 2, FontName = ?, FontSize = 14, "
        u"FontBold = 0, FontItalic = 1, ParagraphLineSpacing = 16 "
        u"WHERE IdTemplate = 0 AND NameShape = 'txtTicketName'"_s,
        {u"Noto Sans CJK TC"_s}));
    ASSERT_TRUE(CreateTicketDocumentsTemplate(
                    db(), path(), StoredTicketTemplateTexts(db(), sample_), PrintOffsetValues{})
                    .built);
    const std::optional<TextBox> name = Find(ReadTextBoxes(path()), u"txtTicketName"_s);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->direction, TextDirection::Upward);
    EXPECT_EQ(name->font.face, u"Noto Sans CJK TC"_s);
    EXPECT_EQ(name->font.points, 14);
    EXPECT_FALSE(name->font.bold);
    EXPECT_TRUE(name->font.italic);
    EXPECT_EQ(name->lineSpacingPoints, 16);
}

// A layout row L 20, T 10, W 60, H 8 on the voucher, turned onto the template page.
TEST_P(TicketTemplateTest, TemplateBoxesLieWhereTheTurnedVoucherPutsThem) {
    struct Case {
        float offsetLeft;
        float offsetTop;
        double left;
        double top;
    };
    // Expected places are in millimetres. Width and height come back swapped (8 by 60), the left
    // follows the top offset and the top follows the left offset: offsets 2, -1 give 52 - 1 = 51
    // and 20 + 2 = 22, and offsets -3, 4.5 give 56.5 and 17.
    const Case cases[] = {
        {0, 0, 52, 20},
        {2, -1, 51, 22},
        {-3, 4.5f, 56.5, 17},
    };
    setLayout(u"txtTicketName"_s, 20, 10, 60, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offsets " << c.offsetLeft << ", " << c.offsetTop);
        PrintOffsetValues offsets;
        offsets.templateLeft = c.offsetLeft;
        offsets.templateTop = c.offsetTop;
        // The confirmation letter's offsets do not move the template.
        offsets.ticketFormLeft = 7;
        offsets.ticketFormTop = 9;
        ASSERT_TRUE(CreateTicketDocumentsTemplate(db(), path(),
                                                  StoredTicketTemplateTexts(db(), sample_), offsets)
                        .built);
        const std::optional<TextBox> box = Find(ReadTextBoxes(path()), u"txtTicketName"_s);
        ASSERT_TRUE(box);
        // Template boxes are measured from the page, unlike the confirmation box below.
        EXPECT_EQ(box->reference, BoxReference::Page);
        EXPECT_NEAR(EmuToMillimetres(box->left), c.left, kTolerance);
        EXPECT_NEAR(EmuToMillimetres(box->top), c.top, kTolerance);
        EXPECT_NEAR(EmuToMillimetres(box->width), 8, kTolerance);
        EXPECT_NEAR(EmuToMillimetres(box->height), 60, kTolerance);
    }
}

// Builds one shape in Confirmation mode. The ticket-form offsets 1.5 and -2 are added straight to
// the row's left 20 and top 10, the template offsets of 5 and 5 play no part, and width 60 and
// height 8 keep their order.
TEST_P(TicketTemplateTest, ConfirmationBoxLiesOverTheFrontImageAndIsHorizontal) {
    setLayout(u"txtTicketName"_s, 20, 10, 60, 8);
    // Orientation 3 is Downward, yet the box must come back Horizontal, so this mode does not take
    // the row's direction.
    db().ConnExecute(
        Statement(u"UPDATE ST_TicketPrintTemplate SET TextOrientation = 3 "
                  u"WHERE IdTemplate = 0 AND NameShape = 'txtTicketName'"_s));
    PrintOffsetValues offsets;
    offsets.templateLeft = 5;
    offsets.templateTop = 5;
    offsets.ticketFormLeft = 1.5f;
    offsets.ticketFormTop = -2;
    QList<TextBox> boxes;
    ASSERT_TRUE(CreateTicketTemplateShape(db(), boxes, u"txtTicketName"_s, u"商品"_s,
                                          ShapeMode::Confirmation, offsets));
    // boxes starts empty and the call appends exactly one box.
    ASSERT_EQ(boxes.size(), 1);
    const TextBox& box = boxes[0];
    EXPECT_EQ(box.text, u"商品"_s);
    EXPECT_EQ(box.direction, TextDirection::Horizontal);
    // Measured from the front image's top left corner, through the paragraph holding it.
    EXPECT_EQ(box.reference, BoxReference::Paragraph);
    EXPECT_NEAR(EmuToMillimetres(box.left), 20 + 1.5, kTolerance);
    EXPECT_NEAR(EmuToMillimetres(box.top), 10 - 2, kTolerance);
    EXPECT_NEAR(EmuToMillimetres(box.width), 60, kTolerance);
    EXPECT_NEAR(EmuToMillimetres(box.height), 8, kTolerance);
}

TEST_P(TicketTemplateTest, MissingLayoutRowLeavesItsBoxOutOrFailsForTheIssuerName) {
    struct Case {
        QString missing;
        bool built;
    };
    // Each case hides one row. The first three only drop their box, while a missing txtNameCompany
    // row turns the outcome into a failure whose message names it.
    const Case cases[] = {
        {u"txtTicketTitle"_s, true},
        {u"txtTicketAmount"_s, true},
        {u"txtNoVAT"_s, true},
        {u"txtNameCompany"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing.toStdString());
        // Hidden on layout 1 for this build only; the row goes back before any check, so later
        // cases see the full layout.
        moveLayout(c.missing, 0, 1);
        const TicketTemplateOutcome outcome = CreateTicketDocumentsTemplate(
            db(), path(), StoredTicketTemplateTexts(db(), sample_), PrintOffsetValues{});
        moveLayout(c.missing, 1, 0);

        EXPECT_EQ(outcome.built, c.built);
        // An empty message marks success, and a failed build always carries one.
        EXPECT_EQ(outcome.message.isEmpty(), c.built);
        if (!c.built) {
            EXPECT_TRUE(outcome.message.contains(c.missing)) << outcome.message.toStdString();
        }
        // The template is written either way, without the box whose row is missing.
        const QList<TextBox> boxes = ReadTextBoxes(path());
        // Twelve boxes less the missing one.
        EXPECT_EQ(boxes.size(), 11);
        EXPECT_FALSE(Find(boxes, c.missing));
        EXPECT_TRUE(Find(boxes, u"txtTicketCheck"_s));
    }
}

// The folder cannot be created because a plain file already has the name its parent needs, so the
// build throws a Failure instead of returning an outcome.
TEST_P(TicketTemplateTest, UnwritableFolderIsAFailureAndWritesNothing) {
    // A file stands where the template folder should be created.
    const QString blocker = folder_.filePath(u"blocker"_s);
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString target = blocker + u"/範本/"_s + TicketTemplateFileName(sample_);
    try {
        (void)CreateTicketDocumentsTemplate(db(), target, StoredTicketTemplateTexts(db(), sample_),
                                            PrintOffsetValues{});
        FAIL() << "writing under a file succeeded";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.description().contains(u"無法建立票卷範本資料夾"_s))
            << failure.description().toStdString();
        // The message names the blocking path in native separators.
        EXPECT_TRUE(failure.description().contains(QDir::toNativeSeparators(blocker)));
    }
    // Nothing is left at the target, and the blocking file is not replaced by a folder.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(blocker).isFile());
}

TEST_P(TicketTemplateTest, SampleWithoutIssuerIsNotFound) {
    // An unknown sample number and an empty one both throw the same not-found Failure rather than
    // returning empty texts.
    for (const QString& sample : {u"NONE-001"_s, QString()}) {
        try {
            (void)StoredTicketTemplateTexts(db(), sample);
            ADD_FAILURE() << "found sample " << sample.toStdString();
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), u"找不到票樣資料"_s);
        }
    }
}

TEST_P(TicketTemplateTest, FailedLayoutReadIsShownWithTheBuildersLocation) {
    test::ScriptedFailures failures;
    // The scripted answer Ignore is given to the failure reported under this builder location; the
    // shape call then returns false without appending a box.
    failures.expect(Answer::Ignore, u"modKVD_TicketPrint.CreateTicketTemplateShape"_s);
    // 4 is not one of the mapped orientation numbers, so reading this row fails.
    db().ConnExecute(
        Statement(u"UPDATE ST_TicketPrintTemplate SET TextOrientation = 4 "
                  u"WHERE IdTemplate = 0 AND NameShape = 'txtTicketName'"_s));
    QList<TextBox> boxes;
    EXPECT_FALSE(CreateTicketTemplateShape(db(), boxes, u"txtTicketName"_s, u"x"_s,
                                           ShapeMode::Template, PrintOffsetValues{}));
    EXPECT_TRUE(boxes.isEmpty());
}

// Runs without a database; only the settings file and the naming rules are used.
TEST(TicketTemplateNames, FolderAndFileNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SettingsStore settings(folder.filePath(u"settings.ini"_s));
    // An empty settings file yields the default folder.
    EXPECT_EQ(TicketTemplateFolder(settings), DefaultPathTicketTemplate());
    // The folder is given back with one trailing slash, whether or not it was stored with one.
    ASSERT_TRUE(settings.SetPathTicketTemplate(u"/srv/範本"_s));
    EXPECT_EQ(TicketTemplateFolder(settings), u"/srv/範本/"_s);
    ASSERT_TRUE(settings.SetPathTicketTemplate(u"/srv/範本/"_s));
    EXPECT_EQ(TicketTemplateFolder(settings), u"/srv/範本/"_s);
    // The file name is the template name plus .dotx.
    EXPECT_EQ(TicketTemplateName(u"A123-001"_s), u"票卷範本-A123-001"_s);
    EXPECT_EQ(TicketTemplateFileName(u"A123-001"_s), u"票卷範本-A123-001.dotx"_s);
}

QUORVANE_INSTANTIATE_BACKENDS(TicketTemplateTest);

}  // namespace
}  // namespace quorvane
