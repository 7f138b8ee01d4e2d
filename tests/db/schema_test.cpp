/*
 * Checks the SQL script splitter and the schema that SchemaInstaller lays down, running most cases
 * once per database backend. Small free helpers read rows, column names and the set of tables and
 * views back through queries held inside a UnitOfWork. failureText turns a thrown Failure into its
 * description, so refusals can be checked by their text. SchemaTest seeds issuers, applications,
 * samples and vouchers with raw inserts, then checks views, keys, column widths, time precision
 * and reinstalling against those rows. FreshDatabaseTest starts from an empty scratch database to
 * check first installs and that a failed install is all or nothing. SchemaParityTest installs both
 * backends side by side and compares their objects and columns.
 */
#include "core/Failure.h"
#include "db/Database.h"
#include "db/SchemaInstaller.h"
#include "db/ScriptSplitter.h"
#include "support/TestDatabase.h"

#include <QRectF>
#include <QSet>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

using test::Backend;
using test::BackendTest;
using test::ScratchDatabase;

// Copies every row of the query into a list of QVariant lists, one entry per selected column in
// select order. The UnitOfWork stays in scope until the last row is copied, and a query with no
// rows gives an empty list.
QList<QVariantList> rows(Database& db, const QString& sql, const QVariantList& binds = {}) {
    UnitOfWork unit(db);
    QSqlQuery query = db.Query(Statement(sql, binds));
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i) {
            row.append(query.value(i));
        }
        result.append(row);
    }
    return result;
}

// Column names of a table or view, lower-cased (PostgreSQL folds unquoted names).
QStringList columnsOf(Database& db, const QString& object) {
    // WHERE 1 = 0 returns no rows but the record still carries the field names, so this works the
    // same on empty and filled tables and views. The object name is pasted into the SQL text, so
    // pass only literal names.
    UnitOfWork unit(db);
    const QSqlQuery query =
        db.Query(Statement(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(object)));
    QStringList names;
    for (int i = 0; i < query.record().count(); ++i) {
        names.append(query.record().fieldName(i).toLower());
    }
    return names;
}

QSet<QString> objectsOf(Database& db) {
    // Both branches return user tables and views only. In the SQLite pattern the underscore is
    // escaped because LIKE treats a bare _ as a wildcard, so only names starting with the literal
    // sqlite_ prefix are dropped. On PostgreSQL only the current schema counts. Lower-casing makes
    // the two sets comparable.
    const QString sql = db.dialect().isSqlite()
                            ? QStringLiteral(
                                  "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
                            : QStringLiteral(
                                  "SELECT table_name FROM information_schema.tables "
                                  "WHERE table_schema = current_schema()");
    QSet<QString> names;
    for (const QVariantList& row : rows(db, sql)) {
        names.insert(row.front().toString().toLower());
    }
    return names;
}

// Runs work and returns the description of any Failure it throws, or an empty string when it
// returns normally. Exceptions of other types are not caught and pass through to the test.
QString failureText(const std::function<void()>& work) {
    try {
        work();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return {};
}

// ---- Script splitting -------------------------------------------------------------------

struct SplitCase {
    const char* name;
    const char* script;
    // The statements the script must split into, in script order, with surrounding whitespace and
    // their ending semicolon removed.
    std::vector<const char*> expected;
};

TEST(ScriptSplitterTest, SplitsOnlyAtStatementEndingSemicolons) {
    const SplitCase cases[] = {
        {"plain",
         "CREATE TABLE a (x INT);\nCREATE TABLE b (y INT);",
         {"CREATE TABLE a (x INT)", "CREATE TABLE b (y INT)"}},
        {"last statement without semicolon", "SELECT 1; SELECT 2", {"SELECT 1", "SELECT 2"}},
        {"empty statements and whitespace", " ;;\n SELECT 1 ;\n\n", {"SELECT 1"}},
        {"semicolon and quotes in a string",
         "INSERT INTO t VALUES ('a;b', 'it''s; ok');",
         {"INSERT INTO t VALUES ('a;b', 'it''s; ok')"}},
        {"semicolon in a quoted identifier", "SELECT 1 AS \"a;b\";", {"SELECT 1 AS \"a;b\""}},
        {"line comments dropped",
         "-- head; comment\nSELECT 1; -- tail; comment\n-- only\n",
         {"SELECT 1"}},
        {"comment marker inside a string kept", "SELECT '--x;' AS c;", {"SELECT '--x;' AS c"}},
        {"nested block comment", "SELECT /* a; /* b; */ c; */ 1;", {"SELECT   1"}},
        {"dollar body",
         "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql; SELECT 2",
         {"CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql", "SELECT 2"}},
        {"tagged dollar body holding $$",
         "DO $x$ BEGIN PERFORM '$$;'; END $x$; SELECT 3",
         {"DO $x$ BEGIN PERFORM '$$;'; END $x$", "SELECT 3"}},
        {"positional parameter is no tag", "SELECT $1; SELECT $2", {"SELECT $1", "SELECT $2"}},
        {"Chinese text",
         "INSERT INTO t VALUES ('票卷標題；一');",
         {"INSERT INTO t VALUES ('票卷標題；一')"}},
    };
    for (const SplitCase& c : cases) {
        QStringList expected;
        for (const char* statement : c.expected) {
            expected.append(QString::fromUtf8(statement));
        }
        // The case name goes into the failure message, so a broken case can be found without its
        // index.
        EXPECT_EQ(SplitSqlScript(QString::fromUtf8(c.script)), expected) << c.name;
    }
}

// A script that ends inside a string, a quoted identifier, a block comment or a dollar body must
// throw Failure rather than return a partial split.
TEST(ScriptSplitterTest, RefusesUnterminatedPieces) {
    const char* const scripts[] = {
        "SELECT 'open;",
        "SELECT \"open;",
        "SELECT 1 /* open;",
        "CREATE FUNCTION f() AS $$ SELECT 1;",
    };
    for (const char* script : scripts) {
        EXPECT_THROW(SplitSqlScript(QString::fromUtf8(script)), Failure) << script;
    }
}

// ---- The installed schema ---------------------------------------------------------------

class SchemaTest : public BackendTest {
protected:
    // Runs one statement on the fixture's database. Constraint violations surface as
    // DatabaseFailure, which the tests below expect.
    void exec(const QString& sql, const QVariantList& binds = {}) {
        db().ConnExecute(Statement(sql, binds));
    }
    qint64 count(const QString& table) {
        // The table name is pasted into the SQL text, so callers pass only literal names.
        return db().LookupInt64(Statement(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
    }

    void addIssuer(const QString& contract) {
        // The company name is a fixed prefix plus the contract, so the task view test can predict
        // it. The VAT number is a fixed placeholder.
        exec(QStringLiteral("INSERT INTO BF_Customer (NoContract, NameCompany, NoVAT) "
                            "VALUES (?, ?, ?)"),
             {contract, QStringLiteral("發行業者 ") + contract, QStringLiteral("12345678")});
    }
    // verdict: NULL not reviewed, 1 approved, 0 returned.
    void addApplication(const QString& contract, int item, qint32 amount, const QVariant& verdict,
                        int active = 1) {
        // NoAccount is the contract, a dash and the item zero-padded to at least two digits. K1
        // with item 1 gives "K1-01", and item 100 gives "K1-100", because the padding only sets a
        // minimum width.
        exec(QStringLiteral("INSERT INTO OR_Account (NoAccount, NoContract, NoItem, Amount, "
                            "VerifyApprove, Active) VALUES (?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("%1-%2").arg(contract).arg(item, 2, 10, QLatin1Char('0')), contract,
              item, amount, verdict, active});
    }
    // Inserts an approved, active sample with the given face value and returns its number: the
    // contract plus the item padded to three digits, such as "K1-001".
    QString addSample(const QString& contract, int item, qint32 faceValue) {
        const QString number =
            QStringLiteral("%1-%2").arg(contract).arg(item, 3, 10, QLatin1Char('0'));
        exec(QStringLiteral("INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem, "
                            "AmountTicket, VerifyApprove, Active) VALUES (?, ?, ?, ?, 1, 1)"),
             {number, contract, item, faceValue});
        return number;
    }
    // Vouchers with serials first .. first + n - 1; check codes follow from the serials.
    void addVouchers(const QString& sample, qint64 first, int n, int active = 1) {
        // All n inserts share one transaction, committed once at the end. NoItem runs 1..n within
        // each call. The check code serial * 7 + 1000000000000 differs for every serial and has 13
        // digits for small serials; serial 1 gives 1000000000007.
        Transaction transaction(db());
        for (int i = 0; i < n; ++i) {
            const qint64 serial = first + i;
            exec(QStringLiteral("INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoItem, "
                                "NoTicketCheck, Active) VALUES (?, ?, ?, ?, ?)"),
                 {serial, sample, i + 1, serial * 7 + 1000000000000LL, active});
        }
        transaction.commit();
    }

    // QVariant fields let a NULL from the view be told apart from a zero.
    struct Balance {
        QVariant approve, printed, remain;
    };
    // Reads the balance row of one contract and records a test failure unless exactly one row
    // matches. When no row matches it returns three null values, so the caller's checks fail
    // rather than crash.
    Balance balance(const QString& contract) {
        const QList<QVariantList> found =
            rows(db(),
                 QStringLiteral("SELECT AmountApprove, AmountTicketPrint, AmountRemain "
                                "FROM v_BF_Customer_ApproveAmount_TicketPrint "
                                "WHERE NoContract = ?"),
                 {contract});
        EXPECT_EQ(found.size(), 1) << contract.toStdString();
        return found.isEmpty() ? Balance{} : Balance{found[0][0], found[0][1], found[0][2]};
    }
};

TEST_P(SchemaTest, BalanceViewTakesNewestApprovalAndLiveVouchers) {
    addIssuer(QStringLiteral("K1"));
    addApplication(QStringLiteral("K1"), 1, 500000, 1);
    addApplication(QStringLiteral("K1"), 2, 300000, 1);
    // Newer applications that are not in force: not reviewed, returned, inactive.
    addApplication(QStringLiteral("K1"), 3, 900000, QVariant(QMetaType::fromType<int>()));
    addApplication(QStringLiteral("K1"), 4, 700000, 0);
    addApplication(QStringLiteral("K1"), 5, 600000, 1, 0);
    const QString sample = addSample(QStringLiteral("K1"), 1, 1000);
    addVouchers(sample, 1, 200);
    // Serials 201 to 205 are inactive, so they must not count as printed.
    addVouchers(sample, 201, 5, 0);  // nullified

    addIssuer(QStringLiteral("E1"));  // nothing at all

    addIssuer(QStringLiteral("P1"));  // vouchers but no quota in force
    addApplication(QStringLiteral("P1"), 1, 50000, QVariant(QMetaType::fromType<int>()));
    addVouchers(addSample(QStringLiteral("P1"), 1, 1000), 1001, 2);

    // Item 2 is the newest application that is both approved and active, so approve is 300000.
    // Item 1 at 500000 is also approved but older, and items 3 to 5 are newer but not in force.
    // Printed counts only the 200 active vouchers at 1000 each, 200000. Remain is 300000 - 200000
    // = 100000.
    const Balance k1 = balance(QStringLiteral("K1"));
    EXPECT_EQ(k1.approve.toLongLong(), 300000);
    EXPECT_EQ(k1.printed.toLongLong(), 200000);
    EXPECT_EQ(k1.remain.toLongLong(), 100000);

    // An issuer with no applications and no vouchers still gets a row, with every amount NULL.
    const Balance e1 = balance(QStringLiteral("E1"));
    EXPECT_TRUE(e1.approve.isNull());
    EXPECT_TRUE(e1.printed.isNull());
    EXPECT_TRUE(e1.remain.isNull());

    // P1 has no quota in force, so approve is NULL while printed is 2 * 1000 = 2000. Remain is
    // -2000, not NULL, so the missing approval counts as zero there.
    const Balance p1 = balance(QStringLiteral("P1"));
    EXPECT_TRUE(p1.approve.isNull());
    EXPECT_EQ(p1.printed.toLongLong(), 2000);
    EXPECT_EQ(p1.remain.toLongLong(), -2000);

    // One row for each issuer, including E1, which has nothing.
    EXPECT_EQ(count(QStringLiteral("v_BF_Customer_ApproveAmount_TicketPrint")), 3);
    // The issuer report carries the same balance.
    EXPECT_EQ(db().LookupInt64(Statement(
                  QStringLiteral("SELECT \"剩餘額度\" FROM v_BF_Customer WHERE \"契約編號\" = ?"),
                  {QStringLiteral("K1")})),
              100000);
}

// 2200 vouchers at 1000000 each come to 2200000000, above the 32-bit maximum of 2147483647. The
// printed sum, the remain of 2000000000 - 2200000000 = -200000000 and the report column must all
// hold that without wrapping.
TEST_P(SchemaTest, BalanceSumsDoNotOverflow32Bits) {
    addIssuer(QStringLiteral("B1"));
    addApplication(QStringLiteral("B1"), 1, 2000000000, 1);
    addVouchers(addSample(QStringLiteral("B1"), 1, 1000000), 1, 2200);

    const Balance b1 = balance(QStringLiteral("B1"));
    EXPECT_EQ(b1.printed.toLongLong(), 2200000000LL);
    EXPECT_EQ(b1.remain.toLongLong(), -200000000LL);
    EXPECT_EQ(db().LookupInt64(Statement(
                  QStringLiteral("SELECT \"已列印額度\" FROM v_BF_Customer WHERE \"契約編號\" = ?"),
                  {QStringLiteral("B1")})),
              2200000000LL);
}

TEST_P(SchemaTest, DeletingAnIssuerTakesItsApplicationsButNotItsSamples) {
    addIssuer(QStringLiteral("C1"));
    addApplication(QStringLiteral("C1"), 1, 1000, 1);
    addApplication(QStringLiteral("C1"), 2, 2000, QVariant(QMetaType::fromType<int>()));
    addIssuer(QStringLiteral("C2"));
    addApplication(QStringLiteral("C2"), 1, 1000, 1);
    const QString sample = addSample(QStringLiteral("C2"), 1, 100);
    addVouchers(sample, 1, 1);

    // Deleting C1 must also remove both of its applications, the approved one and the unreviewed
    // one.
    exec(QStringLiteral("DELETE FROM BF_Customer WHERE NoContract = ?"), {QStringLiteral("C1")});
    EXPECT_EQ(db().LookupInt64(
                  Statement(QStringLiteral("SELECT COUNT(*) FROM OR_Account WHERE NoContract = ?"),
                            {QStringLiteral("C1")})),
              0);

    // C2 still has a sample, so deleting C2 must fail: samples do not disappear with their issuer.
    EXPECT_THROW(exec(QStringLiteral("DELETE FROM BF_Customer WHERE NoContract = ?"),
                      {QStringLiteral("C2")}),
                 DatabaseFailure);
    // The sample has a voucher, so the sample cannot be deleted either.
    EXPECT_THROW(exec(QStringLiteral("DELETE FROM OR_TicketForm WHERE NoTicketForm = ?"), {sample}),
                 DatabaseFailure);
    // The failed deletes left C2, its one application and its sample in place.
    EXPECT_EQ(count(QStringLiteral("BF_Customer")), 1);
    EXPECT_EQ(count(QStringLiteral("OR_Account")), 1);
    EXPECT_EQ(count(QStringLiteral("OR_TicketForm")), 1);
}

// One insert that the schema must refuse, with the table whose row count must not change.
struct RefusedWrite {
    const char* name;
    const char* table;
    const char* sql;
    QVariantList binds;
};

TEST_P(SchemaTest, KeysAndConstraintsRefuseBadRows) {
    // Seeds one row of each kind so that the cases below collide with existing keys: contract K1,
    // application item 1, sample item 1, voucher serial 1 with check code 111, and user ADMIN.
    addIssuer(QStringLiteral("K1"));
    addApplication(QStringLiteral("K1"), 1, 1000, 1);
    const QString sample = addSample(QStringLiteral("K1"), 1, 100);
    exec(QStringLiteral("INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoTicketCheck) "
                        "VALUES (1, ?, 111)"),
         {sample});
    exec(QStringLiteral("INSERT INTO BF_User (IdUser) VALUES ('ADMIN')"));

    // The "Admin" case requires user ids to be unique regardless of case. 10000000000000 has 14
    // digits, one more than the check code allows. A VerifyApprove of 2 is outside the values the
    // bit column accepts.
    const RefusedWrite cases[] = {
        {"duplicate contract",
         "BF_Customer",
         "INSERT INTO BF_Customer (NoContract) VALUES (?)",
         {QStringLiteral("K1")}},
        {"duplicate user",
         "BF_User",
         "INSERT INTO BF_User (IdUser) VALUES (?)",
         {QStringLiteral("ADMIN")}},
        {"user id differing only in case",
         "BF_User",
         "INSERT INTO BF_User (IdUser) VALUES (?)",
         {QStringLiteral("Admin")}},
        {"duplicate serial",
         "OR_TicketPrint",
         "INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoTicketCheck) VALUES (?, ?, ?)",
         {1, sample, 222}},
        {"duplicate check code",
         "OR_TicketPrint",
         "INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoTicketCheck) VALUES (?, ?, ?)",
         {2, sample, 111}},
        {"check code over 13 digits",
         "OR_TicketPrint",
         "INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoTicketCheck) VALUES (?, ?, ?)",
         {3, sample, 10000000000000LL}},
        {"voucher of an unknown sample",
         "OR_TicketPrint",
         "INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoTicketCheck) VALUES (?, ?, ?)",
         {4, QStringLiteral("Z9-001"), 444}},
        {"duplicate application item",
         "OR_Account",
         "INSERT INTO OR_Account (NoAccount, NoContract, NoItem) VALUES (?, ?, ?)",
         {QStringLiteral("K1-01B"), QStringLiteral("K1"), 1}},
        {"application of an unknown issuer",
         "OR_Account",
         "INSERT INTO OR_Account (NoAccount, NoContract, NoItem) VALUES (?, ?, ?)",
         {QStringLiteral("Z9-01"), QStringLiteral("Z9"), 1}},
        {"duplicate sample item",
         "OR_TicketForm",
         "INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem) VALUES (?, ?, ?)",
         {QStringLiteral("K1-001B"), QStringLiteral("K1"), 1}},
        {"sample of an unknown issuer",
         "OR_TicketForm",
         "INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem) VALUES (?, ?, ?)",
         {QStringLiteral("Z9-001"), QStringLiteral("Z9"), 1}},
        {"bit column out of range",
         "OR_Account",
         "INSERT INTO OR_Account (NoAccount, NoContract, NoItem, VerifyApprove) "
         "VALUES (?, ?, ?, ?)",
         {QStringLiteral("K1-02"), QStringLiteral("K1"), 2, 2}},
    };
    // Each insert must throw DatabaseFailure and leave the table's row count exactly as it was
    // before the attempt.
    for (const RefusedWrite& c : cases) {
        const QString table = QString::fromUtf8(c.table);
        const qint64 before = count(table);
        EXPECT_THROW(exec(QString::fromUtf8(c.sql), c.binds), DatabaseFailure) << c.name;
        EXPECT_EQ(count(table), before) << c.name;
    }
}

// Each text column must keep the longest value the program lets a user type. Filling it with that
// many copies of one CJK character checks capacity in characters, not bytes.
TEST_P(SchemaTest, TextColumnsHoldTheLongestTypedValues) {
    struct Width {
        const char* table;
        const char* key;
        const char* column;
        int width;
    };
    addIssuer(QStringLiteral("K1"));
    addApplication(QStringLiteral("K1"), 1, 1000, 1);
    addSample(QStringLiteral("K1"), 1, 100);
    exec(QStringLiteral("INSERT INTO BF_User (IdUser) VALUES ('ADMIN')"));
    const Width widths[] = {
        {"BF_Customer", "NoContract", "NameCompany", 16},
        {"BF_Customer", "NoContract", "NameCEO", 4},
        {"BF_Customer", "NoContract", "TelCompany", 35},
        {"BF_Customer", "NoContract", "AddressCompany", 30},
        {"BF_Customer", "NoContract", "TelContact", 20},
        {"BF_Customer", "NoContract", "AddressEmail", 30},
        {"BF_Customer", "NoContract", "Note", 50},
        {"BF_Customer", "NoContract", "AddressWeb", 30},
        {"BF_User", "IdUser", "PWD", 255},
        {"BF_User", "IdUser", "NameUser", 4},
        {"BF_User", "IdUser", "Note", 30},
        {"OR_Account", "NoContract", "NoteHandling", 30},
        {"OR_TicketForm", "NoContract", "TitleTicket", 30},
        {"OR_TicketForm", "NoContract", "NameTicket", 16},
        {"OR_TicketForm", "NoContract", "NoteHandling", 50},
        {"OR_TicketForm", "NoContract", "NoteTicket", 2000},
        {"OR_TicketForm", "NoContract", "DateBeginning", 10},
    };
    for (const Width& w : widths) {
        // A run of exactly w.width copies of the same character, written into the column and read
        // back unchanged.
        const QString value(w.width, QChar(0x7968));  // 票
        const QString table = QString::fromUtf8(w.table);
        const QString column = QString::fromUtf8(w.column);
        const QString keyColumn = QString::fromUtf8(w.key);
        // The keys seeded above: ADMIN for user rows and K1 for every other table.
        const QString key =
            keyColumn == QStringLiteral("IdUser") ? QStringLiteral("ADMIN") : QStringLiteral("K1");
        exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, column, keyColumn),
             {value, key});
        EXPECT_EQ(
            db().LookupText(Statement(
                QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?").arg(table, column, keyColumn),
                {key})),
            value)
            << w.table << "." << w.column;
    }
    // The longest numbers: a 12-character contract with its hundredth application.
    const QString contract(12, QLatin1Char('Z'));
    // A 12-character contract with item 100 gives the 16-character NoAccount "ZZZZZZZZZZZZ-100".
    addIssuer(contract);
    addApplication(contract, 100, 1, 1);
    EXPECT_EQ(
        db().LookupText(Statement(
            QStringLiteral("SELECT NoAccount FROM OR_Account WHERE NoContract = ?"), {contract})),
        contract + QStringLiteral("-100"));
}

// Two checks share this test. A stored time must keep its milliseconds, and the server must number
// tasks itself, in increasing order.
TEST_P(SchemaTest, TimesKeepMillisecondsAndTasksAreNumberedByTheServer) {
    const QDateTime time(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
    exec(QStringLiteral("INSERT INTO BF_User (IdUser, TimeAddNew) VALUES ('A', ?)"), {time});
    // The equality covers the 123 milliseconds, so a column that rounds to whole seconds fails
    // here.
    EXPECT_EQ(db().LookupDate(Statement(QStringLiteral("SELECT TimeAddNew FROM BF_User"))), time);

    addIssuer(QStringLiteral("K1"));
    const QString sample = addSample(QStringLiteral("K1"), 1, 100);
    for (int i = 0; i < 3; ++i) {
        exec(QStringLiteral("INSERT INTO ST_TicketTask (IdUser, NoTicketForm, TimeTaskStart) "
                            "VALUES ('A', ?, ?)"),
             {sample, time});
    }
    const QList<QVariantList> tasks =
        rows(db(), QStringLiteral("SELECT \"作業編號\", \"契約編號\", \"發行業者\", \"列印\", "
                                  "\"作廢\", \"完成\" FROM v_ST_TicketTask"));
    // Three inserts without an id must produce three rows, each with its own server-assigned
    // number.
    ASSERT_EQ(tasks.size(), 3);
    // Each task number must be larger than the one before it, in the order the view returns them.
    for (int i = 1; i < tasks.size(); ++i) {
        EXPECT_GT(tasks[i][0].toLongLong(), tasks[i - 1][0].toLongLong());
    }
    // The view joins the sample to its issuer, so the contract and the issuer's name appear
    // without being stored on the task.
    EXPECT_EQ(tasks[0][1].toString(), QStringLiteral("K1"));
    EXPECT_EQ(tasks[0][2].toString(), QStringLiteral("發行業者 K1"));
    // For a task that was only started, the fourth to sixth columns read 1, 0 and NULL.
    EXPECT_EQ(tasks[0][3].toInt(), 1);
    EXPECT_EQ(tasks[0][4].toInt(), 0);
    EXPECT_TRUE(tasks[0][5].isNull());

    exec(QStringLiteral("INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoTicketCheck, "
                        "IdTicketTask) VALUES (1, ?, 1, ?)"),
         {sample, tasks[0][0]});
    // A voucher may name only an existing task. An id 1000 past the newest one must be refused.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, "
                                     "NoTicketCheck, IdTicketTask) VALUES (2, ?, 2, ?)"),
                      {sample, tasks[2][0].toLongLong() + 1000}),
                 DatabaseFailure);
}

// The serial 9999999999 does not fit in 32 bits, so it checks that the dialect's lookups bind and
// compare 64-bit values.
TEST_P(SchemaTest, ExistenceQueriesFindVouchersBySerialAndCheckCode) {
    addIssuer(QStringLiteral("K1"));
    const QString sample = addSample(QStringLiteral("K1"), 1, 100);
    exec(QStringLiteral("INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoTicketCheck) "
                        "VALUES (?, ?, ?)"),
         {qint64(9999999999LL), sample, qint64(9876543210123LL)});

    const Dialect& dialect = db().dialect();
    // The serial lookup returns the voucher's sample number. An unknown serial returns no rows.
    EXPECT_EQ(db().LookupText(Statement(dialect.isExistNoTicket(), {qint64(9999999999LL)})),
              sample);
    EXPECT_FALSE(db().HasRows(Statement(dialect.isExistNoTicket(), {qint64(1)})));
    EXPECT_TRUE(db().HasRows(Statement(dialect.isExistNoTicketCheck(), {qint64(9876543210123LL)})));
    // A check code one above the stored value must not match.
    EXPECT_FALSE(
        db().HasRows(Statement(dialect.isExistNoTicketCheck(), {qint64(9876543210124LL)})));
}

// The seeded layout 0 must list its twelve boxes in OrderShape order. Each box must be named, lie
// inside the 180 by 70 voucher, overlap no other box and use the expected font.
TEST_P(SchemaTest, LayoutZeroHasTwelveLegibleBoxesInsideTheVoucher) {
    const QStringList names{QStringLiteral("txtTicketTitle"), QStringLiteral("txtAddressWeb"),
                            QStringLiteral("txtTicketName"),  QStringLiteral("txtTicketAmount"),
                            QStringLiteral("txtNameCompany"), QStringLiteral("txtNoVAT"),
                            QStringLiteral("txtNameCEO"),     QStringLiteral("txtAddressCompany"),
                            QStringLiteral("txtTelCompany"),  QStringLiteral("txtTicketNote"),
                            QStringLiteral("txtTicketDate"),  QStringLiteral("txtTicketCheck")};
    const QSet<QString> kaiFaced{QStringLiteral("txtTicketTitle"), QStringLiteral("txtTicketName"),
                                 QStringLiteral("txtTicketAmount")};
    const QList<QVariantList> layout =
        rows(db(), QStringLiteral("SELECT NameShape, DescriptionShape, ShapeLeft, ShapeTop, "
                                  "ShapeWidth, ShapeHeight, TextOrientation, "
                                  "ParagraphLineSpacing, FontName, FontSize "
                                  "FROM ST_TicketPrintTemplate WHERE IdTemplate = 0 "
                                  "ORDER BY OrderShape"));
    QStringList found;
    QList<QRectF> boxes;
    // In the same units as the box columns. The line-height check below treats these units as
    // millimetres.
    const QRectF voucher(0, 0, 180, 70);
    for (const QVariantList& row : layout) {
        const QString name = row[0].toString();
        found.append(name);
        EXPECT_FALSE(row[1].toString().isEmpty()) << name.toStdString();
        const QRectF box(row[2].toDouble(), row[3].toDouble(), row[4].toDouble(),
                         row[5].toDouble());
        EXPECT_TRUE(box.isValid() && voucher.contains(box)) << name.toStdString();
        // Each box is compared with every box before it, so every pair is checked once.
        for (const QRectF& other : boxes) {
            EXPECT_FALSE(box.intersects(other)) << name.toStdString();
        }
        boxes.append(box);
        // Printed turned a quarter turn clockwise onto the portrait page, the text turns with
        // the voucher.
        EXPECT_EQ(row[6].toInt(), 3) << name.toStdString();
        const int size = row[9].toInt();
        EXPECT_GE(size, 8) << name.toStdString();
        EXPECT_LE(size, 26) << name.toStdString();
        // The line spacing must exceed the font size, so lines do not touch.
        EXPECT_GT(row[7].toInt(), size) << name.toStdString();
        // A box must hold at least one line at its line spacing (1 pt = 25.4 / 72 mm).
        EXPECT_GE(box.height(), row[7].toInt() * 25.4 / 72) << name.toStdString();
        EXPECT_EQ(row[8].toString(),
                  kaiFaced.contains(name) ? QStringLiteral("標楷體") : QStringLiteral("新細明體"))
            << name.toStdString();
    }
    // Equality with the list checks both the names and their order.
    EXPECT_EQ(found, names);  // also: ordered 1..12 as listed
}

// The text-direction lookup must have at least two entries, and the first shown must be value 0.
TEST_P(SchemaTest, TextDirectionsStartWithHorizontal) {
    const QList<QVariantList> directions =
        rows(db(), QStringLiteral("SELECT Value, NameDisplay FROM VBA_MsoTextOrientation "
                                  "ORDER BY OrderDisplay"));
    ASSERT_GE(directions.size(), 2);
    EXPECT_EQ(directions[0][0].toInt(), 0);
    EXPECT_EQ(directions[0][1].toString(), QStringLiteral("水平"));
}

// The fixture's database already holds an installed schema with data. A plain Install must refuse,
// and the data must survive the refusal.
TEST_P(SchemaTest, SecondInstallIsRefusedAndForceRebuilds) {
    addIssuer(QStringLiteral("K1"));
    addApplication(QStringLiteral("K1"), 1, 1000, 1);
    const QString sample = addSample(QStringLiteral("K1"), 1, 100);
    exec(QStringLiteral("INSERT INTO ST_TicketTask (IdUser) VALUES ('A')"));
    addVouchers(sample, 1, 3);

    // The refusal text must contain the no-change phrase, mention the --force option and name the
    // target database as target().describe() gives it.
    const QString refusal = failureText([&] { SchemaInstaller::Install(db()); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("未做任何變更"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("--force"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(db().target().describe())) << refusal.toStdString();
    // Nothing was dropped: all three vouchers remain.
    EXPECT_EQ(count(QStringLiteral("OR_TicketPrint")), 3);

    // The forced install rebuilds the schema. Data rows are gone, the twelve layout-0 rows are
    // seeded again and the version is recorded.
    SchemaInstaller::Install(db(), true);
    EXPECT_EQ(count(QStringLiteral("BF_Customer")), 0);
    EXPECT_EQ(count(QStringLiteral("OR_TicketPrint")), 0);
    EXPECT_EQ(count(QStringLiteral("ST_TicketPrintTemplate")), 12);
    EXPECT_EQ(SchemaInstaller::InstalledVersion(db()), SchemaInstaller::kSchemaVersion);
    // The installer must leave no UnitOfWork open and no transaction pending.
    EXPECT_EQ(db().openUnits(), 0);
    EXPECT_EQ(db().transactionDepth(), 0);
}

// Instantiates SchemaTest over the backends the macro supplies, so each TEST_P above runs once per
// backend.
QUORVANE_INSTANTIATE_BACKENDS(SchemaTest);

// ---- Installing into a fresh database ---------------------------------------------------

class FreshDatabaseTest : public testing::TestWithParam<Backend> {
protected:
    // Each test gets its own new scratch database of the parameter's backend.
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDatabase>(GetParam());
        db_ = scratch_->connect();
    }
    // The connection is released before the scratch database it was opened on.
    void TearDown() override {
        db_.reset();
        scratch_.reset();
    }
    Database& db() { return *db_; }

    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<Database> db_;
};

TEST_P(FreshDatabaseTest, InstallRecordsTheVersion) {
    // A new database has no tables and reports version 0.
    EXPECT_FALSE(SchemaInstaller::HasTables(db()));
    EXPECT_EQ(SchemaInstaller::InstalledVersion(db()), 0);
    SchemaInstaller::Install(db());
    EXPECT_TRUE(SchemaInstaller::HasTables(db()));
    EXPECT_EQ(SchemaInstaller::InstalledVersion(db()), SchemaInstaller::kSchemaVersion);
}

// Any table, even a foreign one, counts for HasTables, so a plain install must refuse the
// database.
TEST_P(FreshDatabaseTest, FailedForcedInstallChangesNothing) {
    // Another program's table under the name of one of our views: the forced drop of the view
    // fails, and the whole installation with it.
    db().ConnExecute(Statement(QStringLiteral("CREATE TABLE Other (x INTEGER)")));
    EXPECT_TRUE(SchemaInstaller::HasTables(db()));
    EXPECT_FALSE(failureText([&] { SchemaInstaller::Install(db()); }).isEmpty());

    // The clash is a table named like one of the schema's views, which the forced install tries to
    // drop.
    db().ConnExecute(Statement(QStringLiteral("CREATE TABLE v_BF_Customer (x INTEGER)")));
    // The forced install must fail as a whole and say that nothing changed.
    const QString text = failureText([&] { SchemaInstaller::Install(db(), true); });
    EXPECT_TRUE(text.contains(QStringLiteral("未做任何變更"))) << text.toStdString();
    // Only the two foreign tables remain. Nothing the install created before the failing step
    // survives.
    EXPECT_EQ(objectsOf(db()),
              (QSet<QString>{QStringLiteral("other"), QStringLiteral("v_bf_customer")}));
    // No version row was recorded either.
    EXPECT_EQ(SchemaInstaller::InstalledVersion(db()), 0);

    // Without the clash, force installs beside the other program's table and leaves it alone.
    db().ConnExecute(Statement(QStringLiteral("DROP TABLE v_BF_Customer")));
    // With the clash gone, the forced install succeeds and leaves the foreign table in place.
    SchemaInstaller::Install(db(), true);
    EXPECT_TRUE(objectsOf(db()).contains(QStringLiteral("other")));
    EXPECT_EQ(SchemaInstaller::InstalledVersion(db()), SchemaInstaller::kSchemaVersion);
}

// Instantiates FreshDatabaseTest over the backends the macro supplies.
QUORVANE_INSTANTIATE_BACKENDS(FreshDatabaseTest);

// ---- The two scripts agree --------------------------------------------------------------

TEST(SchemaParityTest, BothBackendsDefineTheSameObjectsAndColumns) {
    // Needs both backends at once, so it is a plain TEST that builds its own scratch databases
    // rather than a per-backend test.
    ScratchDatabase sqliteScratch(Backend::Sqlite);
    ScratchDatabase postgresScratch(Backend::Postgres);
    const std::unique_ptr<Database> sqlite = sqliteScratch.connect();
    const std::unique_ptr<Database> postgres = postgresScratch.connect();
    SchemaInstaller::Install(*sqlite);
    SchemaInstaller::Install(*postgres);

    // Both installs must create the same set of tables and views, and that set must include each
    // required name.
    const QSet<QString> objects = objectsOf(*sqlite);
    EXPECT_EQ(objectsOf(*postgres), objects);
    for (const char* required :
         {"bf_user", "bf_customer", "or_account", "or_ticketform", "or_ticketprint",
          "st_tickettask", "st_ticketprinttemplate", "vba_msotextorientation", "sys_schemaversion",
          "sys_loginfailure", "v_bf_customer_approveamount_ticketprint", "v_bf_customer",
          "v_st_tickettask"}) {
        EXPECT_TRUE(objects.contains(QString::fromUtf8(required))) << required;
    }
    for (const QString& object : objects) {
        // The column lists are compared in order, so both scripts must declare columns in the same
        // sequence.
        EXPECT_EQ(columnsOf(*postgres, object), columnsOf(*sqlite, object)) << object.toStdString();
    }

    // The report views name every column as the reports show it, in Chinese; the issuer report
    // has one for each issuer column and the three balances.
    for (const char* view : {"v_BF_Customer", "v_ST_TicketTask"}) {
        for (const QString& column : columnsOf(*sqlite, QString::fromUtf8(view))) {
            // Tests only that at least one character has a code point of 0x4E00 or above.
            EXPECT_TRUE(std::any_of(column.begin(), column.end(),
                                    [](QChar c) { return c.unicode() >= 0x4E00; }))
                << view << ": " << column.toStdString();
        }
    }
    // The issuer report has every BF_Customer column plus the three balance columns.
    EXPECT_EQ(columnsOf(*sqlite, QStringLiteral("v_BF_Customer")).size(),
              columnsOf(*sqlite, QStringLiteral("BF_Customer")).size() + 3);
    // The balance view has exactly these six columns, in this order.
    EXPECT_EQ(columnsOf(*sqlite, QStringLiteral("v_BF_Customer_ApproveAmount_TicketPrint")),
              (QStringList{QStringLiteral("nocontract"), QStringLiteral("namecompany"),
                           QStringLiteral("novat"), QStringLiteral("amountapprove"),
                           QStringLiteral("amountticketprint"), QStringLiteral("amountremain")}));
}

}  // namespace
}  // namespace quorvane
