/*
 * Checks that upgrading a database from each earlier schema version keeps every row and ends with
 * the same structure as a fresh install of the current version. Each test starts from a scratch
 * database with version 1 installed and may step it forward with the version 2 to 4 fixtures. It
 * then fills the database through fill(), snapshots tables as sorted text, runs
 * SchemaInstaller::Upgrade and compares. The helpers turn names and contents into sorted text
 * lists, so two databases or two backends compare as plain string lists. Further tests cover a
 * current database left untouched, an all-or-nothing failed upgrade, and refusal of unversioned or
 * newer databases.
 */
#include "core/Failure.h"
#include "core/Password.h"
#include "db/Database.h"
#include "db/SchemaInstaller.h"
#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace quorvane {
namespace {

using test::Backend;
using test::ScratchDatabase;

// Column names of a table or view, lower-cased (PostgreSQL folds unquoted names).
QStringList columnsOf(Database& db, const QString& object) {
    // WHERE 1 = 0 returns no rows but still gives the record its field names. The object name is
    // pasted into the SQL text.
    UnitOfWork unit(db);
    const QSqlQuery query =
        db.Query(Statement(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(object)));
    QStringList names;
    for (int i = 0; i < query.record().count(); ++i) {
        names.append(query.record().fieldName(i).toLower());
    }
    return names;
}

// Returns the first column of every row as text, in the query's own order.
QStringList namesFrom(Database& db, const QString& sql) {
    UnitOfWork unit(db);
    QSqlQuery query = db.Query(Statement(sql));
    QStringList names;
    while (query.next()) {
        names.append(query.value(0).toString());
    }
    return names;
}

// The tables and views of the database, lower-cased and sorted.
QStringList relationsOf(Database& db) {
    // Both branches lower-case and sort the names, so the lists of two backends compare directly.
    // The escaped underscore keeps SQLite's LIKE from treating _ as a wildcard.
    return namesFrom(db,
                     db.dialect().isSqlite()
                         ? QStringLiteral("SELECT lower(name) FROM sqlite_master "
                                          "WHERE type IN ('table', 'view') "
                                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY 1")
                         : QStringLiteral("SELECT lower(table_name) FROM "
                                          "information_schema.tables WHERE table_schema = "
                                          "current_schema() ORDER BY 1"));
}

// The indexes made by name (not those of keys), lower-cased and sorted.
QStringList indexesOf(Database& db) {
    // On SQLite, indexes created implicitly for keys have no sql text, so sql IS NOT NULL keeps
    // only named indexes. On PostgreSQL, only names with the ix_ or ux_ prefix count, with the
    // underscore escaped.
    return namesFrom(db, db.dialect().isSqlite()
                             ? QStringLiteral("SELECT lower(name) FROM sqlite_master "
                                              "WHERE type = 'index' AND sql IS NOT NULL ORDER BY 1")
                             : QStringLiteral("SELECT lower(indexname) FROM pg_indexes "
                                              "WHERE schemaname = current_schema() AND "
                                              "(indexname LIKE 'ix\\_%' OR indexname LIKE "
                                              "'ux\\_%') ORDER BY 1"));
}

// Every row of the given columns of a table, sorted, as text.
QStringList contentOf(Database& db, const QString& table, const QStringList& columns) {
    // Ordering by every column position makes the row order independent of insertion or storage
    // order; three columns give ORDER BY 1,2,3. NULL is written as <NULL> so it differs from empty
    // text, and values are joined with |, as in "1000|<NULL>|<NULL>".
    QStringList positions;
    for (int i = 1; i <= columns.size(); ++i) {
        positions.append(QString::number(i));
    }
    UnitOfWork unit(db);
    QSqlQuery query = db.Query(Statement(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(columns.join(QLatin1Char(',')), table, positions.join(QLatin1Char(',')))));
    QStringList content;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant value = query.value(i);
            row.append(value.isNull() ? QStringLiteral("<NULL>") : value.toString());
        }
        content.append(row.join(QLatin1Char('|')));
    }
    return content;
}

// Every row of a view as it returns them, each value as text: a view whose columns are renamed
// compares by position.
QStringList viewRows(Database& db, const QString& view) {
    // No ORDER BY is added, so rows compare in the view's own order. Values are read by position,
    // so a view whose columns were renamed still compares with its earlier output.
    UnitOfWork unit(db);
    QSqlQuery query = db.Query(Statement(QStringLiteral("SELECT * FROM %1").arg(view)));
    QStringList rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i) {
            const QVariant value = query.value(i);
            row.append(value.isNull() ? QStringLiteral("<NULL>") : value.toString());
        }
        rows.append(row.join(QLatin1Char('|')));
    }
    return rows;
}

// The versions a database brought to this program's version has recorded.
QStringList everyVersion() {
    // The strings "1" up to kSchemaVersion. After a full upgrade, the Version column of
    // SYS_SchemaVersion must read exactly this list.
    QStringList versions;
    for (int version = 1; version <= SchemaInstaller::kSchemaVersion; ++version) {
        versions.append(QString::number(version));
    }
    return versions;
}

QString failureText(const std::function<void()>& work) {
    try {
        work();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return {};
}

// The settings columns compared between an upgraded database and a fresh one.
const QStringList kSettingColumns = {QStringLiteral("Name"), QStringLiteral("Value"),
                                     QStringLiteral("IdUserModify"), QStringLiteral("TimeModify")};
// A layout row is identified by template and shape name. The text direction is the value the
// upgrades may change.
const QStringList kLayoutColumns = {QStringLiteral("IdTemplate"), QStringLiteral("NameShape"),
                                    QStringLiteral("TextOrientation")};

// A database as the first release left it, holding a little of everything.
class UpgradeTest : public testing::TestWithParam<Backend> {
protected:
    // Every test starts from a database exactly at schema version 1.
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDatabase>(GetParam());
        db_ = scratch_->connect();
        test::InstallSchemaVersion1(db());
    }
    // The connection is released before the scratch database it was opened on.
    void TearDown() override {
        db_.reset();
        scratch_.reset();
    }
    Database& db() { return *db_; }

    // Puts at least one row in each table the upgrades touch: two users, one issuer, one approved
    // application, one sample, one task and three vouchers with serials 1000 to 1002. The two
    // users store their passwords through different functions. The issuer name contains an
    // apostrophe, so rows carried through the upgrade must survive quoting.
    void fill() {
        test::AddUser(db(), test::kAdmin, HashPassword(QStringLiteral("Secret12")));
        test::AddUser(db(), test::kClerk, EncodePassword(QStringLiteral("abc")));
        test::AddIssuer(db(), QStringLiteral("K1"), QStringLiteral("甲公司 O'Brien"));
        test::AddApplication(
            db(), test::Application(QStringLiteral("K1"), 1, 5000, test::Verdict::Approved));
        const QString sample = test::AddSample(db(), QStringLiteral("K1"), 1, 100);
        // The task names the sample by the literal number K1-001.
        db().ConnExecute(Statement(QStringLiteral(
            "INSERT INTO ST_TicketTask (IdUser, NoTicketForm) VALUES ('CLERK', 'K1-001')")));
        test::PrintVouchers(db(), sample, 1000, 3);
    }

    // The upgraded database has exactly what a new one of this version has: the same tables,
    // views, columns and indexes, and the same settings. Returns the new database's text
    // directions of the layout rows.
    QStringList expectMatchesAFreshInstall() {
        // A fresh database of the same backend, installed directly at the current version, serves
        // as the reference.
        ScratchDatabase freshScratch(GetParam());
        const std::unique_ptr<Database> fresh = freshScratch.connect();
        SchemaInstaller::Install(*fresh);
        const QStringList objects = relationsOf(*fresh);
        EXPECT_EQ(relationsOf(db()), objects);
        EXPECT_EQ(indexesOf(db()), indexesOf(*fresh));
        // Checked by name as well, so that both databases lacking the login-failure index cannot
        // pass as equal.
        EXPECT_TRUE(indexesOf(db()).contains(QStringLiteral("ix_sys_loginfailure_iduser")));
        for (const QString& object : objects) {
            EXPECT_EQ(columnsOf(db(), object), columnsOf(*fresh, object)) << object.toStdString();
        }
        EXPECT_EQ(contentOf(db(), QStringLiteral("SYS_Setting"), kSettingColumns),
                  contentOf(*fresh, QStringLiteral("SYS_Setting"), kSettingColumns));
        // After the upgrade there is exactly one setting row, with a placeholder value and no
        // modifier or time.
        EXPECT_EQ(contentOf(db(), QStringLiteral("SYS_Setting"), kSettingColumns),
                  QStringList{QStringLiteral("FaxTrustDepartment|待設定|<NULL>|<NULL>")});
        // Returns the fresh install's layout rows, so the caller can compare text directions
        // against them.
        return contentOf(*fresh, QStringLiteral("ST_TicketPrintTemplate"), kLayoutColumns);
    }

    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<Database> db_;
};

// The upgrade must keep every table's rows and the issuer report. It must also add the
// account-lock columns and the login-failure table, and turn layout 0 as a fresh install does.
TEST_P(UpgradeTest, FromVersionOneKeepsEveryRowAndMatchesAFreshInstall) {
    fill();
    ASSERT_EQ(SchemaInstaller::InstalledVersion(db()), 1);
    const QStringList tables = {QStringLiteral("BF_User"),
                                QStringLiteral("BF_Customer"),
                                QStringLiteral("OR_Account"),
                                QStringLiteral("OR_TicketForm"),
                                QStringLiteral("ST_TicketTask"),
                                QStringLiteral("OR_TicketPrint"),
                                QStringLiteral("ST_TicketPrintTemplate"),
                                QStringLiteral("VBA_MsoTextOrientation")};
    // The report's rows before the upgrade, compared by position afterwards.
    const QStringList issuerReport = viewRows(db(), QStringLiteral("v_BF_Customer"));
    ASSERT_FALSE(issuerReport.isEmpty());
    QHash<QString, QStringList> columnsBefore;
    QHash<QString, QStringList> before;
    for (const QString& table : tables) {
        columnsBefore[table] = columnsOf(db(), table);
        // The layout's text directions change (checked below); everything else stays.
        columnsBefore[table].removeAll(QStringLiteral("textorientation"));
        before[table] = contentOf(db(), table, columnsBefore[table]);
        ASSERT_FALSE(before[table].isEmpty()) << table.toStdString();
    }

    // Upgrade returns the version it started from, here 1. It must leave no transaction or
    // UnitOfWork open.
    EXPECT_EQ(SchemaInstaller::Upgrade(db()), 1);
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(db().openUnits(), 0);

    EXPECT_EQ(SchemaInstaller::InstalledVersion(db()), SchemaInstaller::kSchemaVersion);
    EXPECT_EQ(contentOf(db(), QStringLiteral("SYS_SchemaVersion"), {QStringLiteral("Version")}),
              everyVersion());
    for (const QString& table : tables) {
        EXPECT_EQ(contentOf(db(), table, columnsBefore[table]), before[table])
            << table.toStdString();
    }
    EXPECT_EQ(viewRows(db(), QStringLiteral("v_BF_Customer")), issuerReport);
    // The accounts start unlocked, with no failures counted.
    EXPECT_EQ(
        contentOf(db(), QStringLiteral("BF_User"),
                  {QStringLiteral("IdUser"), QStringLiteral("LoginFailures"),
                   QStringLiteral("Locked"), QStringLiteral("TimeLocked")}),
        (QStringList{QStringLiteral("ADMIN|0|0|<NULL>"), QStringLiteral("CLERK|0|0|<NULL>")}));

    // Layout 0 untouched since installation now turns its text exactly as a new one does.
    EXPECT_EQ(contentOf(db(), QStringLiteral("ST_TicketPrintTemplate"), kLayoutColumns),
              expectMatchesAFreshInstall());

    // The new columns and table take rows, and their checks hold.
    db().ConnExecute(Statement(QStringLiteral("UPDATE BF_User SET LoginFailures = 5, Locked = 1, "
                                              "TimeLocked = ? WHERE IdUser = 'CLERK'"),
                               {db().GetServerTime()}));
    // Locked accepts only 0 and 1, so 2 must be refused.
    EXPECT_THROW(db().ConnExecute(Statement(
                     QStringLiteral("UPDATE BF_User SET Locked = 2 WHERE IdUser = 'ADMIN'"))),
                 DatabaseFailure);
    // A negative failure count must be refused.
    EXPECT_THROW(db().ConnExecute(Statement(QStringLiteral(
                     "UPDATE BF_User SET LoginFailures = -1 WHERE IdUser = 'ADMIN'"))),
                 DatabaseFailure);
    // Two failures recorded for the same typed id must be numbered 1 and 2 by the database.
    for (int i = 0; i < 2; ++i) {
        db().ConnExecute(Statement(
            QStringLiteral("INSERT INTO SYS_LoginFailure (TimeFailure, IdUserTyped) VALUES (?, ?)"),
            {db().GetServerTime(), QStringLiteral("clerk")}));
    }
    EXPECT_EQ(contentOf(db(), QStringLiteral("SYS_LoginFailure"),
                        {QStringLiteral("IdLoginFailure"), QStringLiteral("IdUserTyped")}),
              (QStringList{QStringLiteral("1|clerk"), QStringLiteral("2|clerk")}));
}

// The database is first brought to version 2. It then gets one layout-0 box changed by hand and a
// user layout 1, besides the usual rows.
TEST_P(UpgradeTest, FromVersionTwoTurnsLayoutZeroUnlessChangedAndAddsTheFaxSetting) {
    test::UpgradeToSchemaVersion2(db());
    fill();
    db().ConnExecute(
        Statement(QStringLiteral("UPDATE BF_User SET LoginFailures = 2, Locked = 1 "
                                 "WHERE IdUser = 'CLERK'")));
    db().ConnExecute(Statement(
        QStringLiteral("INSERT INTO SYS_LoginFailure (TimeFailure, IdUserTyped) VALUES (?, ?)"),
        {db().GetServerTime(), QStringLiteral("clerk")}));
    // A user turned one box of layout 0 upwards, and made a second layout of their own.
    db().ConnExecute(
        Statement(QStringLiteral("UPDATE ST_TicketPrintTemplate SET TextOrientation = 2 "
                                 "WHERE IdTemplate = 0 AND NameShape = 'txtTicketCheck'")));
    db().ConnExecute(Statement(QStringLiteral(
        "INSERT INTO ST_TicketPrintTemplate (IdTemplate, NameShape, TextOrientation) "
        "VALUES (1, 'txtTicketTitle', 0)")));
    ASSERT_EQ(SchemaInstaller::InstalledVersion(db()), 2);

    const QStringList tables = {QStringLiteral("BF_User"),         QStringLiteral("BF_Customer"),
                                QStringLiteral("OR_Account"),      QStringLiteral("OR_TicketForm"),
                                QStringLiteral("ST_TicketTask"),   QStringLiteral("OR_TicketPrint"),
                                QStringLiteral("SYS_LoginFailure")};
    QHash<QString, QStringList> columnsBefore;
    QHash<QString, QStringList> before;
    for (const QString& table : tables) {
        columnsBefore[table] = columnsOf(db(), table);
        before[table] = contentOf(db(), table, columnsBefore[table]);
        ASSERT_FALSE(before[table].isEmpty()) << table.toStdString();
    }
    QStringList layoutColumns = columnsOf(db(), QStringLiteral("ST_TicketPrintTemplate"));
    // Everything about the layout rows except their text direction must survive the upgrade.
    layoutColumns.removeAll(QStringLiteral("textorientation"));
    const QStringList layoutBefore =
        contentOf(db(), QStringLiteral("ST_TicketPrintTemplate"), layoutColumns);

    // Upgrade reports starting at version 2.
    EXPECT_EQ(SchemaInstaller::Upgrade(db()), 2);
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(contentOf(db(), QStringLiteral("SYS_SchemaVersion"), {QStringLiteral("Version")}),
              everyVersion());
    for (const QString& table : tables) {
        EXPECT_EQ(contentOf(db(), table, columnsBefore[table]), before[table])
            << table.toStdString();
    }
    EXPECT_EQ(contentOf(db(), QStringLiteral("ST_TicketPrintTemplate"), layoutColumns),
              layoutBefore);

    // Layout 0 turns as a new installation's does, but for the box the user changed; the
    // user's own layout keeps its direction.
    QStringList expected = expectMatchesAFreshInstall();
    // The fresh install has 12 layout rows, all in template 0 and all with direction 3.
    ASSERT_EQ(expected.size(), 12);
    for (const QString& row : expected) {
        EXPECT_TRUE(row.startsWith(QStringLiteral("0|")) && row.endsWith(QStringLiteral("|3")))
            << row.toStdString();
    }
    // The box the user turned keeps direction 2. Changing only the direction keeps the sorted
    // position of the row.
    expected.replace(expected.indexOf(QStringLiteral("0|txtTicketCheck|3")),
                     QStringLiteral("0|txtTicketCheck|2"));
    // Template 1 sorts after all template 0 rows, so the user's own layout row goes at the end
    // with its direction 0 kept.
    expected.append(QStringLiteral("1|txtTicketTitle|0"));
    EXPECT_EQ(contentOf(db(), QStringLiteral("ST_TicketPrintTemplate"), kLayoutColumns), expected);
}

// The database is brought to version 3 before it is filled, so its vouchers exist before the
// print-job columns do.
TEST_P(UpgradeTest, FromVersionThreePrintedVouchersGainTheirPrintJob) {
    test::UpgradeToSchemaVersion2(db());
    test::UpgradeToSchemaVersion3(db());
    fill();
    ASSERT_EQ(SchemaInstaller::InstalledVersion(db()), 3);
    const QStringList tables = {QStringLiteral("ST_TicketTask"), QStringLiteral("OR_TicketPrint"),
                                QStringLiteral("OR_TicketForm"), QStringLiteral("SYS_Setting")};
    QHash<QString, QStringList> columnsBefore;
    QHash<QString, QStringList> before;
    for (const QString& table : tables) {
        columnsBefore[table] = columnsOf(db(), table);
        before[table] = contentOf(db(), table, columnsBefore[table]);
        ASSERT_FALSE(before[table].isEmpty()) << table.toStdString();
    }

    EXPECT_EQ(SchemaInstaller::Upgrade(db()), 3);
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(contentOf(db(), QStringLiteral("SYS_SchemaVersion"), {QStringLiteral("Version")}),
              everyVersion());
    for (const QString& table : tables) {
        EXPECT_EQ(contentOf(db(), table, columnsBefore[table]), before[table])
            << table.toStdString();
    }
    expectMatchesAFreshInstall();

    // The vouchers printed before know no job; a new one records its job, and the check code
    // stays unique.
    const QStringList jobColumns = {QStringLiteral("NoTicket"), QStringLiteral("IdPrintJob"),
                                    QStringLiteral("NamePrinterJob")};
    // Vouchers printed before the upgrade have NULL for both job columns.
    EXPECT_EQ(
        contentOf(db(), QStringLiteral("OR_TicketPrint"), jobColumns),
        (QStringList{QStringLiteral("1000|<NULL>|<NULL>"), QStringLiteral("1001|<NULL>|<NULL>"),
                     QStringLiteral("1002|<NULL>|<NULL>")}));
    // The largest 32-bit value must fit in IdPrintJob.
    db().ConnExecute(Statement(QStringLiteral("UPDATE OR_TicketPrint SET IdPrintJob = ?, "
                                              "NamePrinterJob = ? WHERE NoTicket = ?"),
                               {2147483647, QStringLiteral("禮卷印表機"), 1001}));
    // Row 1 of the sorted list is serial 1001.
    EXPECT_EQ(contentOf(db(), QStringLiteral("OR_TicketPrint"), jobColumns).at(1),
              QStringLiteral("1001|2147483647|禮卷印表機"));
    // Check codes stay unique after the upgrade. The test expects 1000000001000 to be held already
    // by another of the three vouchers.
    EXPECT_THROW(
        db().ConnExecute(Statement(QStringLiteral("UPDATE OR_TicketPrint SET NoTicketCheck = ? "
                                                  "WHERE NoTicket = ?"),
                                   {1000000001000LL, 1001})),
        DatabaseFailure);
}

TEST_P(UpgradeTest, FromVersionFourVouchersKeepTheirEndOfJobAndTheReportViewsShowReadableNames) {
    test::UpgradeToSchemaVersion2(db());
    test::UpgradeToSchemaVersion3(db());
    test::UpgradeToSchemaVersion4(db());
    fill();
    // The three vouchers were printed by the task row, as jobs 7 to 9 of the voucher printer.
    db().ConnExecute(Statement(QStringLiteral(
        "UPDATE OR_TicketPrint SET IdTicketTask = (SELECT MAX(IdTicketTask) FROM ST_TicketTask), "
        "IdPrintJob = NoTicket - 993, NamePrinterJob = 'Voucher'")));
    // Inserted after the update, so MAX picked task 1 for all three vouchers, with jobs 1000 - 993
    // = 7, 8 and 9. This second task prints nothing.
    db().ConnExecute(Statement(QStringLiteral(
        "INSERT INTO ST_TicketTask (IdUser, NoTicketForm) VALUES ('CLERK', 'K1-001')")));
    ASSERT_EQ(SchemaInstaller::InstalledVersion(db()), 4);
    const QStringList tables = {QStringLiteral("BF_Customer"), QStringLiteral("OR_TicketForm"),
                                QStringLiteral("ST_TicketTask"), QStringLiteral("OR_TicketPrint"),
                                QStringLiteral("SYS_Setting")};
    QHash<QString, QStringList> columnsBefore;
    QHash<QString, QStringList> before;
    for (const QString& table : tables) {
        columnsBefore[table] = columnsOf(db(), table);
        before[table] = contentOf(db(), table, columnsBefore[table]);
        ASSERT_FALSE(before[table].isEmpty()) << table.toStdString();
    }
    // The issuer report's rows before the upgrade, compared by position afterwards.
    const QStringList issuerReport = viewRows(db(), QStringLiteral("v_BF_Customer"));

    // Upgrade reports starting at version 4.
    EXPECT_EQ(SchemaInstaller::Upgrade(db()), 4);
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(contentOf(db(), QStringLiteral("SYS_SchemaVersion"), {QStringLiteral("Version")}),
              everyVersion());
    for (const QString& table : tables) {
        EXPECT_EQ(contentOf(db(), table, columnsBefore[table]), before[table])
            << table.toStdString();
    }
    expectMatchesAFreshInstall();

    // The issuer report keeps its rows and columns, now named as the report shows them.
    EXPECT_EQ(viewRows(db(), QStringLiteral("v_BF_Customer")), issuerReport);
    // The issuer report's columns are renamed for display, exactly in this order.
    EXPECT_EQ(columnsOf(db(), QStringLiteral("v_BF_Customer")),
              (QStringList{QStringLiteral("契約編號"),     QStringLiteral("發行業者"),
                           QStringLiteral("統一編號"),     QStringLiteral("負責人"),
                           QStringLiteral("公司電話"),     QStringLiteral("公司地址"),
                           QStringLiteral("簽約日期"),     QStringLiteral("聯絡人"),
                           QStringLiteral("聯絡電話"),     QStringLiteral("傳真"),
                           QStringLiteral("電子郵件"),     QStringLiteral("聯絡地址"),
                           QStringLiteral("備註"),         QStringLiteral("網址"),
                           QStringLiteral("已核定額度"),   QStringLiteral("已列印額度"),
                           QStringLiteral("剩餘額度"),     QStringLiteral("建檔人員"),
                           QStringLiteral("建檔時間"),     QStringLiteral("首次修改人員"),
                           QStringLiteral("首次修改時間"), QStringLiteral("最後修改人員"),
                           QStringLiteral("最後修改時間")}));

    // Vouchers printed before know no end of their job; the print run's follow-up records one,
    // and only the ends it knows.
    const QStringList stateColumns = {QStringLiteral("NoTicket"), QStringLiteral("StatePrintJob")};
    // Vouchers printed before the upgrade have no recorded job end.
    EXPECT_EQ(contentOf(db(), QStringLiteral("OR_TicketPrint"), stateColumns),
              (QStringList{QStringLiteral("1000|<NULL>"), QStringLiteral("1001|<NULL>"),
                           QStringLiteral("1002|<NULL>")}));
    const Statement state(
        QStringLiteral("UPDATE OR_TicketPrint SET StatePrintJob = ? WHERE NoTicket = ?"));
    // Records a completed end for 1000 and an aborted end for 1001.
    for (const auto& [serial, end] : {std::pair{1000, "completed"}, std::pair{1001, "aborted"}}) {
        db().ConnExecute(Statement(state.sql, {QString::fromLatin1(end), serial}));
    }
    // A value outside the accepted job ends is refused, so 1002 stays NULL.
    EXPECT_THROW(db().ConnExecute(Statement(state.sql, {QStringLiteral("printed"), 1002})),
                 DatabaseFailure);

    // The print-task report: each run by number with its vouchers and those whose job did not
    // complete (a job never followed is not counted as either).
    EXPECT_EQ(
        columnsOf(db(), QStringLiteral("v_ST_TicketTask")),
        (QStringList{QStringLiteral("作業編號"),       QStringLiteral("列印人員"),
                     QStringLiteral("作業系統使用者"), QStringLiteral("開始時間"),
                     QStringLiteral("結束時間"),       QStringLiteral("票樣編號"),
                     QStringLiteral("契約編號"),       QStringLiteral("發行業者"),
                     QStringLiteral("起始流水號"),     QStringLiteral("預定終止流水號"),
                     QStringLiteral("實際終止流水號"), QStringLiteral("列印"),
                     QStringLiteral("儲存"),           QStringLiteral("作廢"),
                     QStringLiteral("完成"),           QStringLiteral("電腦名稱"),
                     QStringLiteral("ip位址"),         QStringLiteral("印表機"),
                     QStringLiteral("列印張數"),       QStringLiteral("未完成列印工作張數")}));
    // Task 1 printed three vouchers. One of them, 1001, was aborted and counts as not completed;
    // 1000 completed, and 1002's NULL counts as neither. Task 2 shows 0 and 0. The quoted names
    // pass through contentOf unchanged.
    EXPECT_EQ(contentOf(db(), QStringLiteral("v_ST_TicketTask"),
                        {QStringLiteral("\"作業編號\""), QStringLiteral("\"契約編號\""),
                         QStringLiteral("\"發行業者\""), QStringLiteral("\"列印張數\""),
                         QStringLiteral("\"未完成列印工作張數\"")}),
              (QStringList{QStringLiteral("1|K1|甲公司 O'Brien|3|1"),
                           QStringLiteral("2|K1|甲公司 O'Brien|0|0")}));
}

TEST_P(UpgradeTest, ACurrentDatabaseIsLeftAsItIs) {
    fill();
    // The first upgrade brings the database to the current version and reports 1.
    ASSERT_EQ(SchemaInstaller::Upgrade(db()), 1);
    const QStringList versions =
        contentOf(db(), QStringLiteral("SYS_SchemaVersion"),
                  {QStringLiteral("Version"), QStringLiteral("TimeInstalled")});
    // A second upgrade reports the current version and rewrites no version row: even TimeInstalled
    // stays as it was.
    EXPECT_EQ(SchemaInstaller::Upgrade(db()), SchemaInstaller::kSchemaVersion);
    EXPECT_EQ(contentOf(db(), QStringLiteral("SYS_SchemaVersion"),
                        {QStringLiteral("Version"), QStringLiteral("TimeInstalled")}),
              versions);
}

// A foreign table already named SYS_LoginFailure makes creating that table fail. The whole upgrade
// must roll back, including the BF_User columns added before that step.
TEST_P(UpgradeTest, AFailedUpgradeChangesNothing) {
    fill();
    // Another program's table under the name of the new one: its creation fails, and the
    // whole upgrade with it, the columns already added included.
    db().ConnExecute(Statement(QStringLiteral("CREATE TABLE SYS_LoginFailure (x INTEGER)")));
    const QStringList users =
        contentOf(db(), QStringLiteral("BF_User"), columnsOf(db(), QStringLiteral("BF_User")));

    const QString text = failureText([&] { SchemaInstaller::Upgrade(db()); });
    // The failure text starts with the fixed failure and no-change prefix and names the clashing
    // table.
    EXPECT_TRUE(text.startsWith(QStringLiteral("資料庫結構更新失敗，未做任何變更：")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SYS_LoginFailure"))) << text.toStdString();
    // The version, the BF_User columns and the BF_User rows are as before, and no transaction is
    // left open.
    EXPECT_EQ(SchemaInstaller::InstalledVersion(db()), 1);
    EXPECT_FALSE(columnsOf(db(), QStringLiteral("BF_User")).contains(QStringLiteral("locked")));
    EXPECT_EQ(
        contentOf(db(), QStringLiteral("BF_User"), columnsOf(db(), QStringLiteral("BF_User"))),
        users);
    EXPECT_EQ(db().transactionDepth(), 0);

    db().ConnExecute(Statement(QStringLiteral("DROP TABLE SYS_LoginFailure")));
    // Once the clash is removed, the same database upgrades from version 1.
    EXPECT_EQ(SchemaInstaller::Upgrade(db()), 1) << "the same database upgrades once it can";
}

TEST_P(UpgradeTest, DatabasesWithoutAVersionOrOfANewerOneAreRefused) {
    // A recorded version of 9 is newer than this program supports.
    db().ConnExecute(Statement(QStringLiteral("UPDATE SYS_SchemaVersion SET Version = 9")));
    // The message names both the found version and the supported one, and says nothing changed.
    QString text = failureText([&] { SchemaInstaller::Upgrade(db()); });
    EXPECT_TRUE(text.contains(
        QStringLiteral("版本 9 比本程式支援的版本 %1 新").arg(SchemaInstaller::kSchemaVersion)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("未做任何變更"))) << text.toStdString();

    // A database with no schema at all is refused. The message points to the init command, and no
    // tables are created.
    ScratchDatabase emptyScratch(GetParam());
    const std::unique_ptr<Database> empty = emptyScratch.connect();
    text = failureText([&] { SchemaInstaller::Upgrade(*empty); });
    EXPECT_TRUE(text.contains(QStringLiteral("quorvane-db init"))) << text.toStdString();
    EXPECT_FALSE(SchemaInstaller::HasTables(*empty));
}

// Instantiates UpgradeTest over the backends the macro supplies.
QUORVANE_INSTANTIATE_BACKENDS(UpgradeTest);

}  // namespace
}  // namespace quorvane
