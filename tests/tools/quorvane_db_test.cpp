/*
 * Runs the quorvane-db tool as a child process against scratch databases and checks its exit
 * codes, its messages and what it leaves behind. runTool feeds standard input through QProcess,
 * while runToolOnTerminal runs the tool on a pseudo-terminal so that it can answer a prompt.
 * Helpers count rows per table and list backup files, so a run can be compared with the state
 * before it. ToolTest runs the shared cases on both SQLite and PostgreSQL with a fresh database
 * that has no schema, and the other suites cover command-line mistakes, refused input, SQLite file
 * handling and PostgreSQL servers that cannot be reached. The tests expect exit 0 on success, 1
 * for a refused operation and 2 for a usage mistake.
 */
#include "core/Password.h"
#include "core/Settings.h"
#include "db/Database.h"
#include "db/InstallationSettings.h"
#include "db/SchemaInstaller.h"
#include "support/SilentServer.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/Settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane {
namespace {

using test::Backend;
using test::ScratchDatabase;

constexpr int kToolWaitMs = 120000;  // a guard against a hung tool, not a timing check

// The defaults, exit -1 and crashed, describe a run that never started or was killed, so such a
// run fails every exit-code check.
struct ToolRun {
    int exitCode = -1;
    bool crashed = true;
    QString out;
    QString err;
};

// Runs quorvane-db with `input` on standard input (closed afterwards, so it is no terminal).
ToolRun runTool(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral(QUORVANE_DB_TOOL), arguments);
    ToolRun run;
    // When the tool cannot start, only err is filled and the defaults still mark the run as
    // failed.
    if (!process.waitForStarted()) {
        run.err = QStringLiteral("cannot start ") + QStringLiteral(QUORVANE_DB_TOOL);
        return run;
    }
    // Even empty input is written and the channel closed, so a tool reading a password sees end of
    // file instead of blocking.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolWaitMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("quorvane-db did not finish");
        return run;
    }
    // The exit code means something only when crashed is false.
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs quorvane-db on a pseudo-terminal, as an administrator at a terminal would: `answer` is
// typed once `prompt` has appeared. Standard output and error both go to the terminal, so
// `out` holds everything it showed (with LF line ends).
ToolRun runToolOnTerminal(const QStringList& arguments, const QString& prompt,
                          const QByteArray& answer) {
    // execv needs a path, not a name to search for, and a null-terminated array of char pointers;
    // the pointers point into words, which is not changed after they are taken.
    std::vector<std::string> words{QUORVANE_DB_TOOL};
    for (const QString& argument : arguments) {
        words.push_back(argument.toStdString());
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    ToolRun run;
    int terminal = -1;
    // The child's standard input, output and error become the terminal's slave side, and the
    // parent reads and writes through terminal, the master side.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) {
        run.err = QStringLiteral("cannot open a pseudo-terminal");
        return run;
    }
    if (pid == 0) {
        execv(argv[0], argv.data());
        // _exit leaves the child without running the parent's exit handlers if execv fails, and
        // 127 marks a program that could not be run.
        _exit(127);
    }
    const QByteArray wanted = prompt.toUtf8();
    QByteArray shown;
    bool answered = false;
    QElapsedTimer clock;
    clock.start();
    // Reads everything the tool shows until it closes the terminal or the total wait runs out.
    while (clock.elapsed() < kToolWaitMs) {
        pollfd ready{terminal, POLLIN, 0};
        // The poll waits only for the time that is left; a timeout or error just goes round again,
        // and the loop condition ends it once the time is up.
        if (poll(&ready, 1, static_cast<int>(kToolWaitMs - clock.elapsed())) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t count = read(terminal, buffer, sizeof buffer);
        if (count <= 0) {
            break;  // the tool has ended and closed the terminal
        }
        shown.append(buffer, count);
        // The prompt is searched for in everything shown so far, so it is found even when it
        // arrives split over two reads, and the answer is typed only once.
        if (!answered && shown.contains(wanted)) {
            answered = true;
            if (write(terminal, answer.constData(), static_cast<size_t>(answer.size())) < 0) {
                break;
            }
        }
    }
    // Only a run that used up the whole wait is killed; in every case the child is collected by
    // waitpid below.
    if (clock.elapsed() >= kToolWaitMs) {
        kill(pid, SIGKILL);
        run.err = QStringLiteral("quorvane-db did not finish");
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool ended by a signal counts as crashed and reports exit -1.
    run.crashed = !WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The terminal turns each line feed into CR LF, so the carriage returns are dropped to compare
    // with the plain line ends the tests expect.
    run.out = QString::fromUtf8(shown).remove(QLatin1Char('\r'));
    return run;
}

std::string describe(const ToolRun& run) {
    // Gives, for example, "exit 1 (crashed)" followed by the standard output and standard error
    // lines, for failure messages.
    return QStringLiteral("exit %1%2\nstdout: %3\nstderr: %4")
        .arg(run.exitCode)
        .arg(run.crashed ? QStringLiteral(" (crashed)") : QString())
        .arg(run.out, run.err)
        .toStdString();
}

// Each call opens a separate connection under a new name; it is closed when the returned pointer
// goes.
std::unique_ptr<Database> connect(const ConnectionTarget& target) {
    return std::make_unique<Database>(target, test::UniqueConnectionName());
}

// The table name is pasted into the SQL text as given, so it has to be a plain name from the test
// or the catalog.
qint64 rowCount(const ConnectionTarget& target, const QString& table) {
    return connect(target)->LookupInt64(
        Statement(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
}

// The rows of every table of the program's data: all of the schema's tables but its fixed
// installation data (text directions) and the schema version.
QMap<QString, qint64> dataRows(const ConnectionTarget& target) {
    const std::unique_ptr<Database> db = connect(target);
    // In SQLite's LIKE an underscore matches any character, so it is escaped to exclude only the
    // internal tables that start with "sqlite_".
    const QString sql = db->dialect().isSqlite()
                            ? QStringLiteral(
                                  "SELECT name FROM sqlite_master WHERE type = 'table' "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
                            : QStringLiteral(
                                  "SELECT table_name FROM information_schema.tables WHERE "
                                  "table_schema = current_schema() AND table_type = 'BASE TABLE'");
    QStringList tables;
    {
        // The table names are collected here before any counting starts, since each count below
        // opens its own connection.
        UnitOfWork unit(*db);
        QSqlQuery query = db->Query(Statement(sql));
        while (query.next()) {
            tables.append(query.value(0).toString());
        }
    }
    QMap<QString, qint64> rows;
    for (const QString& table : tables) {
        // PostgreSQL reports unquoted names in lowercase while SQLite keeps the case they were
        // created with; lowercase keys make both backends' maps alike and match the names as the
        // tool lists them.
        const QString lower = table.toLower();
        if (lower != QStringLiteral("vba_msotextorientation") &&
            lower != QStringLiteral("sys_schemaversion")) {
            rows.insert(lower, rowCount(target, table));
        }
    }
    return rows;
}

// True when the text holds a control character other than line feeds and tabs.
bool hasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        // Line feeds and tabs are allowed because the tool's own output uses them, for example the
        // tab-separated demo credentials.
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') &&
            c != QLatin1Char('\t')) {
            return true;
        }
    }
    return false;
}

QStringList backupsBeside(const QString& file) {
    // For "/t/quorvane.db" this lists files such as "quorvane.db.<anything>.bak" in the same
    // folder.
    return QFileInfo(file).dir().entryList({QFileInfo(file).fileName() + QStringLiteral(".*.bak")},
                                           QDir::Files);
}

// ---- Both backends ----------------------------------------------------------------------

class ToolTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override { scratch_ = std::make_unique<ScratchDatabase>(GetParam()); }
    void TearDown() override { scratch_.reset(); }

    const ConnectionTarget& target() const { return scratch_->target(); }
    // For SQLite the location is the file path and for PostgreSQL it is the connection string, so
    // this gives, for example, "init --sqlite /tmp/x/quorvane.db" followed by the extra arguments.
    QStringList on(const QString& command, const QStringList& more = {}) const {
        const bool sqlite = GetParam() == Backend::Sqlite;
        return QStringList{command,
                           sqlite ? QStringLiteral("--sqlite") : QStringLiteral("--postgres"),
                           target().location()} +
               more;
    }
    void init() {
        const ToolRun run = runTool(on(QStringLiteral("init")));
        ASSERT_EQ(run.exitCode, 0) << describe(run);
    }

    std::unique_ptr<ScratchDatabase> scratch_;
};

// A first init installs the current version, and a second without --force is refused with exit 1,
// keeps the inserted customer and names --force. Only --force with --destroy-data rebuilds the
// schema with empty data.
TEST_P(ToolTest, InitInstallsOnceAndForceRebuilds) {
    const ToolRun first = runTool(on(QStringLiteral("init")));
    ASSERT_EQ(first.exitCode, 0) << describe(first);
    EXPECT_EQ(SchemaInstaller::InstalledVersion(*connect(target())),
              SchemaInstaller::kSchemaVersion);
    connect(target())->ConnExecute(Statement(
        QStringLiteral("INSERT INTO BF_Customer (NoContract) VALUES (?)"), {QStringLiteral("K1")}));

    const ToolRun second = runTool(on(QStringLiteral("init")));
    EXPECT_EQ(second.exitCode, 1) << describe(second);
    EXPECT_FALSE(second.crashed);
    EXPECT_TRUE(second.err.contains(QStringLiteral("--force"))) << describe(second);
    EXPECT_TRUE(second.err.contains(QStringLiteral("未做任何變更"))) << describe(second);
    EXPECT_EQ(rowCount(target(), QStringLiteral("BF_Customer")), 1);

    const ToolRun forced = runTool(
        on(QStringLiteral("init"), {QStringLiteral("--force"), QStringLiteral("--destroy-data")}));
    EXPECT_EQ(forced.exitCode, 0) << describe(forced);
    EXPECT_EQ(rowCount(target(), QStringLiteral("BF_Customer")), 0);
    // The rebuilt schema holds 12 print templates, the installation data that init puts in.
    EXPECT_EQ(rowCount(target(), QStringLiteral("ST_TicketPrintTemplate")), 12);
}

// Every attempt must list each table's row count and, on PostgreSQL, the other open connections.
// Attempts that do not destroy leave every row count and every backup file as they were and exit
// with 1. A destroying attempt leaves empty tables at the current version and, on SQLite, a backup
// in the same folder that holds exactly the old rows.
TEST_P(ToolTest, ForcedInitDestroysDataOnlyOnceConfirmed) {
    init();
    const QString folder = QFileInfo(target().location()).absolutePath();
    // A workstation still logged in.
    const std::unique_ptr<Database> workstation = connect(target());
    // The name to type is the file name for SQLite and the current database's name for PostgreSQL.
    const QString name =
        GetParam() == Backend::Sqlite
            ? QStringLiteral("quorvane.db")
            : workstation->LookupText(Statement(QStringLiteral("SELECT current_database()")));
    const QString prompt = QStringLiteral("請輸入資料庫名稱");

    struct Attempt {
        const char* name;
        bool terminal;
        QByteArray typed;
        bool destroyData;
        bool destroys;
        const char* message;  // besides the list of what would be lost
    };
    // The order matters: the three refusals run on the same demo data, and once the fourth attempt
    // destroys it the loop reloads the demo for the fifth. The "\x04" typed at the prompt is the
    // terminal's end-of-input character.
    const Attempt attempts[] = {
        {"no terminal and no --destroy-data", false, {}, false, false, "--destroy-data"},
        {"another name typed", true, "quorvane\n", false, false, "不符"},
        {"end of input at the prompt", true, "\x04", false, false, "未輸入資料庫名稱"},
        {"the database's name typed", true, name.toUtf8() + "\n", false, true, "已建立資料庫結構"},
        {"--destroy-data", false, {}, true, true, "已建立資料庫結構"},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        // Reloads the demo data only after an attempt has emptied the customers.
        if (rowCount(target(), QStringLiteral("BF_Customer")) == 0) {
            const ToolRun demo = runTool(on(QStringLiteral("demo")));
            ASSERT_EQ(demo.exitCode, 0) << describe(demo);
        }
        const QMap<QString, qint64> before = dataRows(target());
        ASSERT_GT(before.value(QStringLiteral("bf_customer")), 0);
        ASSERT_GT(before.value(QStringLiteral("or_account")), 0);
        const QStringList backupsBefore = backupsBeside(target().location());

        QStringList arguments = on(QStringLiteral("init"), {QStringLiteral("--force")});
        if (attempt.destroyData) {
            arguments.append(QStringLiteral("--destroy-data"));
        }
        const ToolRun run = attempt.terminal ? runToolOnTerminal(arguments, prompt, attempt.typed)
                                             : runTool(arguments);
        const QString shown = run.out + run.err;
        EXPECT_FALSE(run.crashed) << describe(run);
        EXPECT_TRUE(shown.contains(QString::fromUtf8(attempt.message))) << describe(run);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // Each table must appear as a line piece such as "（bf_customer）：3 筆", with full-width
            // brackets and colon; the output is lowercased because the keys are lowercase.
            EXPECT_TRUE(shown.toLower().contains(
                QStringLiteral("（%1）：%2 筆").arg(it.key()).arg(it.value())))
                << it.key().toStdString() << "\n"
                << describe(run);
        }
        if (GetParam() == Backend::Postgres) {
            EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("另有 \\d+ 個連線"))))
                << describe(run);
        }

        if (!attempt.destroys) {
            EXPECT_EQ(run.exitCode, 1) << describe(run);
            // Comparing the whole map checks that no table of the program's data gained or lost a
            // row.
            EXPECT_EQ(dataRows(target()), before);
            EXPECT_EQ(backupsBeside(target().location()), backupsBefore);
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        EXPECT_EQ(rowCount(target(), QStringLiteral("BF_Customer")), 0);
        EXPECT_EQ(rowCount(target(), QStringLiteral("BF_User")), 0);
        EXPECT_EQ(SchemaInstaller::InstalledVersion(*connect(target())),
                  SchemaInstaller::kSchemaVersion);
        if (GetParam() == Backend::Sqlite) {
            // MultilineOption lets $ match at the end of the backup line, and the capture is the
            // path up to ".bak".
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("原資料庫檔案的備份：(.+\\.bak)$"),
                                   QRegularExpression::MultilineOption)
                    .match(shown);
            ASSERT_TRUE(match.hasMatch()) << describe(run);
            const QString backup = match.captured(1);
            EXPECT_EQ(QFileInfo(backup).absolutePath(), folder);
            // The backup is opened as an SQLite database and must hold exactly the rows counted
            // before the run.
            EXPECT_EQ(dataRows(ConnectionTarget::Sqlite(backup)), before);
        }
    }
}

// A database holding another program's tables is neither rebuilt nor added to, whatever the
// options; an SQLite file is not even opened for writing.
TEST_P(ToolTest, ADatabaseOfAnotherProgramIsNeverChanged) {
    const QStringList statements = {QStringLiteral("CREATE TABLE Notes (Body TEXT)"),
                                    QStringLiteral("INSERT INTO Notes VALUES ('keep me')")};
    if (GetParam() == Backend::Sqlite) {
        // Written the way another program would: a rollback-journal file.
        const QString name = test::UniqueConnectionName();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(target().location());
            ASSERT_TRUE(other.open());
            for (const QString& sql : statements) {
                ASSERT_TRUE(QSqlQuery(other).exec(sql)) << sql.toStdString();
            }
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    } else {
        for (const QString& sql : statements) {
            connect(target())->ConnExecute(Statement(sql));
        }
    }
    const QDir folder = QFileInfo(target().location()).dir();
    const QStringList files = folder.entryList(QDir::Files);
    // Reads the file again on each call, giving empty bytes when it cannot be opened.
    auto bytes = [&] {
        QFile file(target().location());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // For PostgreSQL the location is a connection string, not a file, so no bytes are kept or
    // compared.
    const QByteArray contents = GetParam() == Backend::Sqlite ? bytes() : QByteArray();

    const QStringList attempts[] = {
        on(QStringLiteral("init")),
        on(QStringLiteral("init"), {QStringLiteral("--force")}),
        on(QStringLiteral("init"), {QStringLiteral("--force"), QStringLiteral("--destroy-data")}),
        on(QStringLiteral("admin"), {QStringLiteral("--id"), QStringLiteral("ROOT")}),
        on(QStringLiteral("demo")),
    };
    for (const QStringList& arguments : attempts) {
        // The password input matters only to admin; the other commands do not need it.
        const ToolRun run = runTool(arguments, "secret\n");
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("不是以 quorvane-db init 建立")))
            << describe(run);
    }
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(bytes(), contents);
        // An unchanged list of files shows that no journal or backup was left beside the database.
        EXPECT_EQ(folder.entryList(QDir::Files), files);
    }
    EXPECT_EQ(connect(target())->LookupText(Statement(QStringLiteral("SELECT Body FROM Notes"))),
              QStringLiteral("keep me"));
    // InstalledVersion reports 0 for this database, which has the other program's table but no
    // schema version.
    EXPECT_EQ(SchemaInstaller::InstalledVersion(*connect(target())), 0);
}

// The ID " root " is stored trimmed and uppercased as "ROOT", and the password "  Secret 9  " is
// stored hashed, keeping its inner space but not the surrounding ones, and matches
// case-sensitively. The account has only the system permission and records itself as its creator.
// A second admin with "Root" is refused as the same ID, quoting it as ROOT, and the single user
// stays.
TEST_P(ToolTest, AdminStoresAHashedSystemAccountOnce) {
    init();
    const ToolRun run =
        runTool(on(QStringLiteral("admin"), {QStringLiteral("--id"), QStringLiteral(" root "),
                                             QStringLiteral("--name"), QStringLiteral("王小明")}),
                "  Secret 9  \n");
    ASSERT_EQ(run.exitCode, 0) << describe(run);

    {
        const std::unique_ptr<Database> db = connect(target());
        UnitOfWork unit(*db);
        QSqlQuery query = db->Query(Statement(QStringLiteral(
            "SELECT IdUser, PWD, NameUser, PMI_System, PMI_Handling, PMI_Verify, IdUserAddNew, "
            "TimeAddNew FROM BF_User")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("ROOT"));
        const QString stored = query.value(1).toString();
        EXPECT_NE(stored, QStringLiteral("Secret 9"));
        EXPECT_TRUE(PasswordMatches(stored, QStringLiteral("Secret 9")));
        EXPECT_FALSE(PasswordMatches(stored, QStringLiteral("secret 9")));
        EXPECT_EQ(query.value(2).toString(), QStringLiteral("王小明"));
        EXPECT_EQ(query.value(3).toInt(), 1);
        EXPECT_EQ(query.value(4).toInt(), 0);
        EXPECT_EQ(query.value(5).toInt(), 0);
        EXPECT_EQ(query.value(6).toString(), QStringLiteral("ROOT"));
        // A valid time read back shows that the creation time was filled in.
        EXPECT_TRUE(Dialect::readTime(query.value(7)).isValid());
        EXPECT_FALSE(query.next());
    }

    const ToolRun duplicate = runTool(
        on(QStringLiteral("admin"), {QStringLiteral("--id"), QStringLiteral("Root")}), "other\n");
    EXPECT_EQ(duplicate.exitCode, 1) << describe(duplicate);
    EXPECT_TRUE(duplicate.err.contains(QStringLiteral("已存在"))) << describe(duplicate);
    EXPECT_TRUE(duplicate.err.contains(QStringLiteral("ROOT"))) << describe(duplicate);
    EXPECT_EQ(rowCount(target(), QStringLiteral("BF_User")), 1);
}

// Each credentials line the demo prints must log in with its password and carry exactly its own
// role's permission. The demo data must number accounts and ticket forms from their contract and
// item and cover every approval state. A second demo load is refused.
TEST_P(ToolTest, DemoLoadsOnceAndPrintsWorkingCredentials) {
    init();
    const ToolRun run = runTool(on(QStringLiteral("demo")));
    ASSERT_EQ(run.exitCode, 0) << describe(run);

    const std::unique_ptr<Database> db = connect(target());
    // A line is the ID, a tab, any text without tabs, a tab and an 8-character lowercase password;
    // capture 1 is the ID and capture 2 the password.
    const QRegularExpression line(QStringLiteral("^(ADMIN|CLERK|SUPER)\\t[^\\t]+\\t([a-z0-9]{8})$"),
                                  QRegularExpression::MultilineOption);
    QSet<QString> seen;
    for (auto it = line.globalMatch(run.out); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString id = match.captured(1);
        seen.insert(id);
        // Each check runs its query inside a UnitOfWork of its own.
        UnitOfWork unit(*db);
        QSqlQuery query = db->Query(
            Statement(QStringLiteral("SELECT PWD, PMI_System, PMI_Handling, PMI_Verify FROM "
                                     "BF_User WHERE IdUser = ?"),
                      {id}));
        ASSERT_TRUE(query.next()) << id.toStdString();
        EXPECT_TRUE(PasswordMatches(query.value(0).toString(), match.captured(2)))
            << id.toStdString();
        EXPECT_EQ(query.value(1).toInt(), id == QStringLiteral("ADMIN") ? 1 : 0);
        EXPECT_EQ(query.value(2).toInt(), id == QStringLiteral("CLERK") ? 1 : 0);
        EXPECT_EQ(query.value(3).toInt(), id == QStringLiteral("SUPER") ? 1 : 0);
    }
    EXPECT_EQ(seen, (QSet<QString>{QStringLiteral("ADMIN"), QStringLiteral("CLERK"),
                                   QStringLiteral("SUPER")}))
        << describe(run);

    EXPECT_GE(rowCount(target(), QStringLiteral("BF_Customer")), 3);
    {
        UnitOfWork unit(*db);
        QSqlQuery applications = db->Query(Statement(
            QStringLiteral("SELECT NoAccount, NoContract, NoItem, VerifyApprove FROM OR_Account")));
        QSet<QString> verdicts;
        while (applications.next()) {
            // The account number is the contract, a hyphen and the item in two digits, so contract
            // "K1" with item 3 gives "K1-03".
            EXPECT_EQ(applications.value(0).toString(),
                      applications.value(1).toString() + QStringLiteral("-") +
                          QStringLiteral("%1").arg(applications.value(2).toInt(), 2, 10,
                                                   QLatin1Char('0')));
            // A null verdict is mapped to the placeholder text, so the set must hold the unset
            // state as well as "0" and "1".
            verdicts.insert(applications.value(3).isNull() ? QStringLiteral("未核")
                                                           : applications.value(3).toString());
        }
        EXPECT_EQ(verdicts, (QSet<QString>{QStringLiteral("未核"), QStringLiteral("0"),
                                           QStringLiteral("1")}));

        QSqlQuery samples = db->Query(Statement(QStringLiteral(
            "SELECT NoTicketForm, NoContract, NoItem, NameFileTemplate, VerifyApprove "
            "FROM OR_TicketForm")));
        int approved = 0;
        int other = 0;
        while (samples.next()) {
            const QString number = samples.value(0).toString();
            // Ticket forms use three digits, so contract "K1" with item 3 gives "K1-003", and the
            // template file name is the fixed prefix followed by that number.
            EXPECT_EQ(number, samples.value(1).toString() + QStringLiteral("-") +
                                  QStringLiteral("%1").arg(samples.value(2).toInt(), 3, 10,
                                                           QLatin1Char('0')));
            EXPECT_EQ(samples.value(3).toString(), QStringLiteral("票卷範本-") + number);
            // Null or any value other than 1 counts as not approved; at least one form must fall
            // on each side.
            if (!samples.value(4).isNull() && samples.value(4).toInt() == 1) {
                ++approved;
            } else {
                ++other;
            }
        }
        EXPECT_GE(approved, 1);
        EXPECT_GE(other, 1);
    }

    const ToolRun again = runTool(on(QStringLiteral("demo")));
    EXPECT_EQ(again.exitCode, 1) << describe(again);
    EXPECT_TRUE(again.err.contains(QStringLiteral("已有發行業者"))) << describe(again);
}

// admin and demo on a database without the schema are refused with exit 1 and point to quorvane-db
// init; nothing is created, and an SQLite file is left empty with nothing new beside it.
TEST_P(ToolTest, AdminAndDemoRefuseAnUninitialisedDatabase) {
    for (const QStringList& arguments :
         {on(QStringLiteral("admin"), {QStringLiteral("--id"), QStringLiteral("ROOT")}),
          on(QStringLiteral("demo"))}) {
        const ToolRun run = runTool(arguments, "secret\n");
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("quorvane-db init"))) << describe(run);
    }
    if (GetParam() == Backend::Sqlite) {
        // The empty file was not opened for writing: it has not grown, and nothing was made
        // beside it.
        EXPECT_EQ(QFileInfo(target().location()).size(), 0);
        EXPECT_EQ(QFileInfo(target().location()).dir().entryList(QDir::Files),
                  QStringList{QStringLiteral("quorvane.db")});
    }
    EXPECT_FALSE(SchemaInstaller::HasTables(*connect(target())));
}

// A version-1 database with an old user and one customer refuses admin until upgraded. The upgrade
// reports going from 1 to the current version, keeps the customer, adds the 12 templates and keeps
// the old user's password hash unchanged. A second upgrade succeeds without changing anything,
// after which fax and admin both work.
TEST_P(ToolTest, UpgradeBringsAVersionOneDatabaseForwardOnce) {
    {
        const std::unique_ptr<Database> db = connect(target());
        test::InstallSchemaVersion1(*db);
        db->ConnExecute(Statement(
            QStringLiteral("INSERT INTO BF_User (IdUser, PWD, PMI_System) VALUES (?, ?, 1)"),
            {QStringLiteral("OLD"), EncodePassword(QStringLiteral("abc"))}));
        db->ConnExecute(Statement(QStringLiteral("INSERT INTO BF_Customer (NoContract) VALUES (?)"),
                                  {QStringLiteral("K1")}));
    }
    // Nothing else works on the old version until it is upgraded.
    const ToolRun admin =
        runTool(on(QStringLiteral("admin"), {QStringLiteral("--id"), QStringLiteral("ROOT")}),
                "Secret99\n");
    EXPECT_EQ(admin.exitCode, 1) << describe(admin);
    EXPECT_TRUE(admin.err.contains(QStringLiteral("請先執行 quorvane-db upgrade")))
        << describe(admin);

    const ToolRun upgrade = runTool(on(QStringLiteral("upgrade")));
    ASSERT_EQ(upgrade.exitCode, 0) << describe(upgrade);
    EXPECT_TRUE(upgrade.out.contains(QStringLiteral("已將資料庫結構由版本 1 更新為版本 %1")
                                         .arg(SchemaInstaller::kSchemaVersion)))
        << describe(upgrade);
    EXPECT_EQ(SchemaInstaller::InstalledVersion(*connect(target())),
              SchemaInstaller::kSchemaVersion);
    EXPECT_EQ(rowCount(target(), QStringLiteral("BF_Customer")), 1);
    EXPECT_EQ(rowCount(target(), QStringLiteral("ST_TicketPrintTemplate")), 12);
    // The old user has to be found with Locked = 0 and with exactly the hash stored before the
    // upgrade.
    EXPECT_EQ(connect(target())->LookupText(Statement(
                  QStringLiteral("SELECT PWD FROM BF_User WHERE IdUser = 'OLD' AND Locked = 0"))),
              EncodePassword(QStringLiteral("abc")));

    const ToolRun again = runTool(on(QStringLiteral("upgrade")));
    EXPECT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_TRUE(again.out.contains(QStringLiteral("已是最新版本（版本 %1），未做任何變更")
                                       .arg(SchemaInstaller::kSchemaVersion)))
        << describe(again);
    const ToolRun fax = runTool(on(QStringLiteral("fax")));
    EXPECT_EQ(fax.exitCode, 0) << describe(fax);
    EXPECT_TRUE(fax.out.contains(QStringLiteral("信託部傳真號碼：待設定"))) << describe(fax);
    const ToolRun adminAfter =
        runTool(on(QStringLiteral("admin"), {QStringLiteral("--id"), QStringLiteral("ROOT")}),
                "Secret99\n");
    EXPECT_EQ(adminAfter.exitCode, 0) << describe(adminAfter);
}

// Who the tool records as a setting's modifier: itself and the operating system's user.
QString toolUser() {
    // USER is tried first and LOGNAME second; with USER set to "op" this gives "quorvane-db:op",
    // and with neither set just "quorvane-db".
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("LOGNAME");
    }
    return user.isEmpty() ? QStringLiteral("quorvane-db") : QStringLiteral("quorvane-db:") + user;
}

// The trust department's fax number as stored: number and modifier.
QString storedFax(const ConnectionTarget& target) {
    const FaxSetting setting = ReadFaxNumber(*connect(target));
    // Number and modifier are joined with '|' so one comparison checks both, such as the
    // placeholder followed by "|" and an empty modifier.
    return setting.number + QLatin1Char('|') + setting.idUserModify;
}

// Shows the placeholder and a hint while unset. --set stores the number without its surrounding
// spaces, records the tool and system user as modifier with a time, and shows the change. A number
// with letters is refused with exit 1, leaving the stored value as it was.
TEST_P(ToolTest, FaxShowsChangesAndRefusesABadNumber) {
    init();
    const ToolRun shown = runTool(on(QStringLiteral("fax")));
    EXPECT_EQ(shown.exitCode, 0) << describe(shown);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("信託部傳真號碼：待設定"))) << describe(shown);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("尚未設定，請以 quorvane-db fax --set")))
        << describe(shown);

    const ToolRun set = runTool(
        on(QStringLiteral("fax"), {QStringLiteral("--set"), QStringLiteral(" (02) 2345-6789 ")}));
    EXPECT_EQ(set.exitCode, 0) << describe(set);
    EXPECT_TRUE(set.out.contains(QStringLiteral("已變更信託部傳真號碼：(02) 2345-6789")))
        << describe(set);
    EXPECT_EQ(storedFax(target()), QStringLiteral("(02) 2345-6789|") + toolUser());
    EXPECT_TRUE(ReadFaxNumber(*connect(target())).timeModify.isValid());

    const ToolRun again = runTool(on(QStringLiteral("fax")));
    EXPECT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_TRUE(again.out.contains(QStringLiteral("信託部傳真號碼：(02) 2345-6789")))
        << describe(again);
    EXPECT_TRUE(again.out.contains(QStringLiteral("最後變更：quorvane-db"))) << describe(again);

    const ToolRun bad = runTool(
        on(QStringLiteral("fax"), {QStringLiteral("--set"), QStringLiteral("02-2345 ext 9")}));
    EXPECT_EQ(bad.exitCode, 1) << describe(bad);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("只能有數字、空白與 - ( ) #"))) << describe(bad);
    EXPECT_EQ(storedFax(target()), QStringLiteral("(02) 2345-6789|") + toolUser());
}

// A 21-character number is refused against the 20-character limit before any table is created. A
// valid --fax is stored with the tool as modifier, and a forced rebuild without --fax resets it to
// the placeholder with an empty modifier.
TEST_P(ToolTest, InitStoresTheFaxNumberGivenOrRefusesABadOneBeforeCreatingAnything) {
    const ToolRun bad =
        runTool(on(QStringLiteral("init"),
                   {QStringLiteral("--fax"), QStringLiteral("123456789012345678901")}));
    EXPECT_EQ(bad.exitCode, 1) << describe(bad);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("最多 20 個字元"))) << describe(bad);
    EXPECT_FALSE(SchemaInstaller::HasTables(*connect(target())));

    const ToolRun run = runTool(
        on(QStringLiteral("init"), {QStringLiteral("--fax"), QStringLiteral("02-2345-6789")}));
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(run.out.contains(QStringLiteral("信託部傳真號碼：02-2345-6789"))) << describe(run);
    EXPECT_EQ(storedFax(target()), QStringLiteral("02-2345-6789|") + toolUser());

    // A rebuild without --fax returns to the placeholder and says so.
    const ToolRun forced = runTool(
        on(QStringLiteral("init"), {QStringLiteral("--force"), QStringLiteral("--destroy-data")}));
    ASSERT_EQ(forced.exitCode, 0) << describe(forced);
    EXPECT_TRUE(forced.out.contains(QStringLiteral("信託部傳真號碼尚未設定"))) << describe(forced);
    EXPECT_EQ(storedFax(target()), QStringLiteral("待設定|"));
}

// upgrade on a database without the schema is refused and creates no tables.
TEST_P(ToolTest, UpgradeRefusesAnUninitialisedDatabase) {
    const ToolRun run = runTool(on(QStringLiteral("upgrade")));
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("quorvane-db init"))) << describe(run);
    EXPECT_FALSE(SchemaInstaller::HasTables(*connect(target())));
}

// Runs every ToolTest case once on SQLite and once on PostgreSQL, named by BackendName.
QUORVANE_INSTANTIATE_BACKENDS(ToolTest);

// ---- Input the tool refuses ---------------------------------------------------------------

struct BadAdmin {
    // The case name shown in failure messages; arguments follow "admin --sqlite FILE", input is
    // standard input, and message must appear in standard error.
    const char* name;
    QStringList arguments;
    QByteArray input;
    const char* message;
};

// Every bad case is run against one initialised SQLite file, and none of them may add a user. The
// cases with the password "pw" still expect the ID or name message, so the tool has to check those
// before the password's length. The short-password case is "Short12" once trimmed, 7 characters,
// which the expected message quotes. The long ID is 17 characters against a limit of 16, the long
// name 6 against 4, and the tab in a name is shown escaped as "\x09".
TEST(ToolInputTest, AdminRefusesAccountsThatCouldNotLogIn) {
    ScratchDatabase scratch(Backend::Sqlite);
    const QString file = scratch.target().location();
    ASSERT_EQ(runTool({QStringLiteral("init"), QStringLiteral("--sqlite"), file}).exitCode, 0);

    const BadAdmin cases[] = {
        {"empty password",
         {QStringLiteral("--id"), QStringLiteral("ROOT")},
         "   \n",
         "密碼不可空白"},
        {"no password at all",
         {QStringLiteral("--id"), QStringLiteral("ROOT")},
         "",
         "標準輸入沒有密碼"},
        {"password shorter than 8 characters",
         {QStringLiteral("--id"), QStringLiteral("ROOT")},
         "  Short12  \n",
         "密碼至少須 8 個字元（輸入的密碼只有 7 個字元），未做任何變更"},
        {"password the login drops",
         {QStringLiteral("--id"), QStringLiteral("ROOT")},
         "a!b\n",
         "無法輸入的字元"},
        {"id too long", {QStringLiteral("--id"), QString(17, QLatin1Char('A'))}, "pw\n", "16"},
        {"id with punctuation",
         {QStringLiteral("--id"), QStringLiteral("A.B")},
         "pw\n",
         "無法輸入的字元"},
        {"id with a space", {QStringLiteral("--id"), QStringLiteral("A B")}, "pw\n", "空白"},
        {"empty name",
         {QStringLiteral("--id"), QStringLiteral("ROOT"), QStringLiteral("--name"), QString()},
         "pw\n",
         "姓名不可空白"},
        {"blank name",
         {QStringLiteral("--id"), QStringLiteral("ROOT"), QStringLiteral("--name"),
          QStringLiteral("  ")},
         "pw\n",
         "姓名不可空白"},
        {"name with a control character",
         {QStringLiteral("--id"), QStringLiteral("ROOT"), QStringLiteral("--name"),
          QStringLiteral("王\t明")},
         "pw\n",
         "控制字元「\\x09」"},
        {"name too long",
         {QStringLiteral("--id"), QStringLiteral("ROOT"), QStringLiteral("--name"),
          QStringLiteral("系統管理人員")},
         "pw\n",
         "最多 4"},
    };
    for (const BadAdmin& c : cases) {
        const ToolRun run = runTool(
            QStringList{QStringLiteral("admin"), QStringLiteral("--sqlite"), file} + c.arguments,
            c.input);
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << describe(run);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << c.name << "\n"
                                                                    << describe(run);
    }
    EXPECT_EQ(rowCount(scratch.target(), QStringLiteral("BF_User")), 0);
}

// Each mistake must exit with 2, mention --help and leave x.db uncreated. They are: no arguments,
// an unknown command, init without a database, both databases at once, init with --id, admin
// without --id, demo with --force, an unknown option, --destroy-data without --force, admin with
// --destroy-data, fax with --fax, init with --set, a blank --fax, printer with a database and
// printer with a blank name.
TEST(ToolInputTest, CommandLineMistakesGetUsageHelp) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("x.db"));
    const QStringList mistakes[] = {
        {},
        {QStringLiteral("build"), QStringLiteral("--sqlite"), file},
        {QStringLiteral("init")},
        {QStringLiteral("init"), QStringLiteral("--sqlite"), file, QStringLiteral("--postgres"),
         QStringLiteral("dbname=x")},
        {QStringLiteral("init"), QStringLiteral("--sqlite"), file, QStringLiteral("--id"),
         QStringLiteral("ROOT")},
        {QStringLiteral("admin"), QStringLiteral("--sqlite"), file},
        {QStringLiteral("demo"), QStringLiteral("--sqlite"), file, QStringLiteral("--force")},
        {QStringLiteral("init"), QStringLiteral("--sqlite"), file, QStringLiteral("--verbose")},
        {QStringLiteral("init"), QStringLiteral("--sqlite"), file,
         QStringLiteral("--destroy-data")},
        {QStringLiteral("admin"), QStringLiteral("--sqlite"), file, QStringLiteral("--id"),
         QStringLiteral("ROOT"), QStringLiteral("--destroy-data")},
        {QStringLiteral("fax"), QStringLiteral("--sqlite"), file, QStringLiteral("--fax"),
         QStringLiteral("02-1234")},
        {QStringLiteral("init"), QStringLiteral("--sqlite"), file, QStringLiteral("--set"),
         QStringLiteral("02-1234")},
        {QStringLiteral("init"), QStringLiteral("--sqlite"), file, QStringLiteral("--fax"),
         QStringLiteral(" ")},
        {QStringLiteral("printer"), QStringLiteral("--sqlite"), file},
        {QStringLiteral("printer"), QStringLiteral("--set"), QStringLiteral(" ")},
    };
    for (const QStringList& arguments : mistakes) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString() << "\n"
                                   << describe(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("--help"))) << describe(run);
    }
    // None of the mistakes may have created the database file.
    EXPECT_FALSE(QFile::exists(file));

    const ToolRun help = runTool({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << describe(help);
    // --help itself succeeds and lists each command's form.
    for (const char* form :
         {"quorvane-db init  (--sqlite FILE | --postgres CONNINFO) [--force "
          "[--destroy-data]]",
          "quorvane-db upgrade (--sqlite FILE | --postgres CONNINFO)",
          "quorvane-db admin (--sqlite FILE | --postgres CONNINFO) --id ID",
          "quorvane-db demo  (--sqlite FILE | --postgres CONNINFO)", "[--fax NUMBER]",
          "quorvane-db fax (--sqlite FILE | --postgres CONNINFO) [--set NUMBER]",
          "quorvane-db printer [--set NAME]"}) {
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(form))) << form;
    }
}

TEST(ToolInputTest, PrinterShowsAndSetsTheWorkstationsVoucherPrinter) {
    QTemporaryDir folder;
    // The workstation's settings files, in folders of the test's own.
    const QByteArray savedDirs = qgetenv("XDG_CONFIG_DIRS");
    const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_DIRS", folder.filePath(QStringLiteral("etc")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("home")).toLocal8Bit());

    const ToolRun unset = runTool({QStringLiteral("printer")});
    EXPECT_EQ(unset.exitCode, 0) << describe(unset);
    // With nothing set, printer prints just an empty line.
    EXPECT_EQ(unset.out, QStringLiteral("\n")) << describe(unset);

    // The name is given with spaces around it and must be stored trimmed.
    const ToolRun set = runTool(
        {QStringLiteral("printer"), QStringLiteral("--set"), QStringLiteral(" Quorvane-PDF ")});
    EXPECT_EQ(set.exitCode, 0) << describe(set);
    EXPECT_TRUE(set.out.contains(QStringLiteral("已設定本工作站的票卷印表機：Quorvane-PDF")))
        << describe(set);
    // The program reads it where the settings screen keeps it.
    EXPECT_EQ(quorvane::SettingsStore::ForWorkstation().GetNamePrinterDefault(),
              QStringLiteral("Quorvane-PDF"));

    const ToolRun shown = runTool({QStringLiteral("printer")});
    EXPECT_EQ(shown.exitCode, 0) << describe(shown);
    EXPECT_EQ(shown.out, QStringLiteral("Quorvane-PDF\n")) << describe(shown);

    qputenv("XDG_CONFIG_DIRS", savedDirs);
    qputenv("XDG_CONFIG_HOME", savedHome);
}

TEST(ToolInputTest, ControlCharactersInInputAreShownEscaped) {
    ScratchDatabase scratch(Backend::Sqlite);
    const QString file = scratch.target().location();
    ASSERT_EQ(runTool({QStringLiteral("init"), QStringLiteral("--sqlite"), file}).exitCode, 0);
    // The text holds escape and bell control characters. Each case must fail without crashing,
    // show no control character except line feeds and tabs, and show the escape in standard error
    // as the visible text "\x1b[2".
    const QString clear = QStringLiteral("\x1b[2J\x1b]0;owned\x07");
    const QString folder = QFileInfo(file).absolutePath();
    const QStringList cases[] = {
        {clear},
        {QStringLiteral("init"), QStringLiteral("--sqlite"), file, clear},
        {QStringLiteral("init"), QStringLiteral("--sqlite"), file, QStringLiteral("--x") + clear},
        {QStringLiteral("init"), QStringLiteral("--sqlite"),
         folder + QStringLiteral("/no") + clear + QStringLiteral("/q.db")},
        {QStringLiteral("admin"), QStringLiteral("--sqlite"), file, QStringLiteral("--id"),
         QStringLiteral("A") + clear},
        {QStringLiteral("admin"), QStringLiteral("--sqlite"), file, QStringLiteral("--id"),
         QStringLiteral("ROOT"), QStringLiteral("--name"), QStringLiteral("王") + clear},
        {QStringLiteral("admin"), QStringLiteral("--sqlite"), folder + QStringLiteral("/") + clear,
         QStringLiteral("--id"), QStringLiteral("ROOT")},
        // A message of the database layer quoting the connection string.
        {QStringLiteral("init"), QStringLiteral("--postgres"),
         QStringLiteral("host=/nonexistent") + clear.left(4) + QStringLiteral(" dbname=x")},
    };
    for (const QStringList& arguments : cases) {
        const ToolRun run = runTool(arguments, "secret\n");
        EXPECT_NE(run.exitCode, 0) << describe(run);
        EXPECT_FALSE(run.crashed) << describe(run);
        EXPECT_FALSE(hasControlCharacter(run.out + run.err)) << describe(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("\\x1b[2"))) << describe(run);
    }
    // No case may have created a user.
    EXPECT_EQ(rowCount(scratch.target(), QStringLiteral("BF_User")), 0);
}

// ---- SQLite files -----------------------------------------------------------------------

TEST(ToolSqliteTest, UpgradeOfAMissingFileCreatesNothing) {
    // upgrade on a missing file must fail with the message that the file was not found, and must
    // not create it.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("missing.db"));
    const ToolRun run = runTool({QStringLiteral("upgrade"), QStringLiteral("--sqlite"), file});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("找不到資料庫檔案"))) << describe(run);
    EXPECT_FALSE(QFile::exists(file));
}

// init, unlike upgrade, creates the missing file and installs the current version.
TEST(ToolSqliteTest, InitCreatesAMissingFile) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("new.db"));
    const ToolRun run = runTool({QStringLiteral("init"), QStringLiteral("--sqlite"), file});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_EQ(SchemaInstaller::InstalledVersion(*connect(ConnectionTarget::Sqlite(file))),
              SchemaInstaller::kSchemaVersion);
}

// init refuses a path in a missing folder and names that folder, refuses a text file even with
// --force, and refuses a folder. The missing folder is not created, the text file keeps its bytes
// and no other file appears.
TEST(ToolSqliteTest, InitRefusesWhatIsNoDatabaseFileAndKeepsIt) {
    QTemporaryDir folder;
    const QString missingFolder = folder.filePath(QStringLiteral("no/such/folder"));
    const QString textFile = folder.filePath(QStringLiteral("notes.txt"));
    const QByteArray text("這不是資料庫 - not a database, and long enough to look like one.\n");
    {
        QFile file(textFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    struct Case {
        QStringList arguments;
        QString message;
    };
    const Case cases[] = {
        {{QStringLiteral("--sqlite"), missingFolder + QStringLiteral("/q.db")}, missingFolder},
        {{QStringLiteral("--sqlite"), textFile}, QStringLiteral("不是 SQLite 資料庫")},
        {{QStringLiteral("--sqlite"), textFile, QStringLiteral("--force")},
         QStringLiteral("不是 SQLite 資料庫")},
        {{QStringLiteral("--sqlite"), folder.path()}, QStringLiteral("不是檔案")},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(QStringList{QStringLiteral("init")} + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains(c.message)) << describe(run);
    }
    EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("no"))).exists());
    QFile file(textFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
}

// ---- PostgreSQL servers that refuse -------------------------------------------------------

TEST(ToolPostgresTest, UnreachableServerOrDatabaseGetsAClearMessage) {
    // Without the cluster's socket folder the test fails instead of being skipped.
    const QString host = qEnvironmentVariable("QUORVANE_TEST_PGHOST");
    ASSERT_FALSE(host.isEmpty()) << "QUORVANE_TEST_PGHOST is not set: run through ./test.sh";
    // A socket folder that does not exist and an unknown database on the real cluster must both
    // fail with exit 1 and a message that the connection failed, not a crash.
    const QString conninfos[] = {
        QStringLiteral("host=/nonexistent/socket/folder dbname=quorvane"),
        QStringLiteral("host=") + host + QStringLiteral(" dbname=qv_no_such_database"),
    };
    for (const QString& conninfo : conninfos) {
        const ToolRun run =
            runTool({QStringLiteral("init"), QStringLiteral("--postgres"), conninfo});
        EXPECT_FALSE(run.crashed) << describe(run);
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("無法連線"))) << describe(run);
    }
}

TEST(ToolPostgresTest, AServerThatNeverAnswersEndsTheToolAfterTheConnectTimeout) {
    const test::SilentServer server;
    QElapsedTimer elapsed;
    elapsed.start();
    const ToolRun run =
        runTool({QStringLiteral("init"), QStringLiteral("--postgres"), server.conninfo()});
    // The default connect timeout is a few seconds; this bound only tells it from a hang.
    EXPECT_LT(elapsed.elapsed(), 60000);
    EXPECT_FALSE(run.crashed) << describe(run);
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("連線至PostgreSQL 伺服器 127.0.0.1:%1（資料庫 quorvane）逾時")
            .arg(server.port())))
        << describe(run);
}

}  // namespace
}  // namespace quorvane
