/*
 * Reads the private CUPS scheduler's settings from the environment and runs the CUPS command-line
 * tools against it. FromEnvironment collects the socket, the output folder and each queue name,
 * reporting every missing variable as a failure of the running test instead of stopping it. It
 * then checks that a given server is an existing file and clears the user's default-destination
 * variables. port turns a queue name into its file device URI, and CupsTool finds, starts and
 * waits for a tool, reporting any failure through GoogleTest and returning the tool's merged
 * output.
 */
#include "support/TestCups.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quorvane::test {

TestCups TestCups::FromEnvironment() {
    // EXPECT_FALSE records the failure but lets the test go on, so every missing variable is
    // reported in the same run and an empty value is returned in its place.
    const auto required = [](const char* variable) {
        const QString value = qEnvironmentVariable(variable);
        EXPECT_FALSE(value.isEmpty())
            << variable
            << " is not set: run the tests through ./test.sh, which starts a private CUPS "
               "scheduler";
        return value;
    };
    TestCups cups;
    cups.server = required("CUPS_SERVER");
    cups.out = required("QUORVANE_TEST_CUPS_OUT");
    cups.voucher = required("QUORVANE_TEST_CUPS_QUEUE");
    cups.branch = required("QUORVANE_TEST_CUPS_QUEUE_BRANCH");
    cups.idle = required("QUORVANE_TEST_CUPS_QUEUE_IDLE");
    cups.stopped = required("QUORVANE_TEST_CUPS_QUEUE_STOPPED");
    cups.held = required("QUORVANE_TEST_CUPS_QUEUE_HELD");
    cups.sink = required("QUORVANE_TEST_CUPS_QUEUE_SINK");
    cups.aborting = required("QUORVANE_TEST_CUPS_QUEUE_ABORTING");
    // An empty server has already failed above, so only a value that was given is checked for
    // being an existing file.
    EXPECT_TRUE(cups.server.isEmpty() || QFileInfo(cups.server).exists())
        << "CUPS_SERVER is not the private scheduler's socket: " << cups.server.toStdString();
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    return cups;
}

QString TestCups::port(const QString& queue) const {
    return QStringLiteral("file://") + out + QStringLiteral("/") + queue + QStringLiteral(".pdf");
}

QString CupsTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
    // The administration tools live in /usr/sbin, which a user's PATH may lack.
    QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        executable = QStandardPaths::findExecutable(
            program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    // Returns an empty text, which callers cannot tell from a tool that printed nothing; the
    // failure is already recorded.
    if (executable.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed";
        return {};
    }
    QProcess process;
    // Messages such as lp's "request id is ..." in their untranslated form.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    // Standard error is merged into the returned text, so the failure message below also shows
    // what the tool printed there.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable, arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << program.toStdString()
                      << " does not start: " << process.errorString().toStdString();
        return {};
    }
    if (!input.isEmpty()) {
        process.write(input);
    }
    // Standard input is closed even when nothing was written, so a tool that reads its input sees
    // end of file instead of waiting.
    process.closeWriteChannel();
    // Only a guard against a hung tool; nothing depends on how long it takes.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits once more after the kill to collect the ended process before returning.
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    // A tool that ran but failed still returns its output after the failure is recorded, so the
    // caller can look at it.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ' '
                      << arguments.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << output.toStdString();
    }
    return output;
}

}  // namespace quorvane::test
