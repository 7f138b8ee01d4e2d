/*
 * Replaces the program's dialogs during a test with a scripted queue. Construction installs the
 * object in place of the dialogs found through AppDialogs, and destruction puts those back and
 * fails the test for each expectation still queued. Tests queue Expectations with the expect*
 * methods in the order the dialogs must open. Each dialog call builds a Record and passes it to
 * take, which logs it in records_, removes the front expectation and compares the two. On a match
 * the call returns the scripted answer. On a mismatch both descriptions are reported and the call
 * returns a fallback such as the Esc answer, Exit, an empty value or false.
 */
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

namespace quorvane {

namespace {

// These name functions supply the wording of failure messages. The trailing return covers any
// value outside the listed enumerators.
const char* kindName(ScriptedDialogs::Kind kind) {
    switch (kind) {
        case ScriptedDialogs::Kind::Message:
            return "message box";
        case ScriptedDialogs::Kind::Exception:
            return "exception dialog";
        case ScriptedDialogs::Kind::Modal:
            return "modal screen";
        case ScriptedDialogs::Kind::Folder:
            return "folder chooser";
        case ScriptedDialogs::Kind::Printer:
            return "print-setup dialog";
        case ScriptedDialogs::Kind::Selection:
            return "selection dialog";
        case ScriptedDialogs::Kind::Date:
            return "date picker";
        case ScriptedDialogs::Kind::Font:
            return "font dialog";
        case ScriptedDialogs::Kind::Preview:
            return "print preview";
        case ScriptedDialogs::Kind::OpenFile:
            return "opening of a file";
    }
    return "dialog";
}

const char* iconName(Dialogs::Icon icon) {
    switch (icon) {
        case Dialogs::Icon::None:
            return "no icon";
        case Dialogs::Icon::Information:
            return "information";
        case Dialogs::Icon::Warning:
            return "warning";
        case Dialogs::Icon::Critical:
            return "critical";
        case Dialogs::Icon::Question:
            return "question";
    }
    return "?";
}

const char* buttonsName(Dialogs::Buttons buttons) {
    switch (buttons) {
        case Dialogs::Buttons::Ok:
            return "Ok";
        case Dialogs::Buttons::OkCancel:
            return "OkCancel";
        case Dialogs::Buttons::YesNo:
            return "YesNo";
    }
    return "?";
}

const char* buttonName(Dialogs::Button button) {
    switch (button) {
        case Dialogs::Button::Ok:
            return "Ok";
        case Dialogs::Button::Cancel:
            return "Cancel";
        case Dialogs::Button::Yes:
            return "Yes";
        case Dialogs::Button::No:
            return "No";
    }
    return "?";
}

// The answer a message box gives when nobody scripted it: the one Esc would give.
Dialogs::Button escapeAnswer(Dialogs::Buttons buttons) {
    // A box with only Ok reaches the trailing return, and so does any unlisted value, so both are
    // answered with Ok.
    switch (buttons) {
        case Dialogs::Buttons::OkCancel:
            return Dialogs::Button::Cancel;
        case Dialogs::Buttons::YesNo:
            return Dialogs::Button::No;
        case Dialogs::Buttons::Ok:
            break;
    }
    return Dialogs::Button::Ok;
}

// A QDialog is rejected so it ends with the same result as Esc. Any other widget is simply closed.
void closeScreen(QWidget* screen) {
    if (auto* dialog = qobject_cast<QDialog*>(screen)) {
        dialog->reject();
    } else {
        screen->close();
    }
}

}  // namespace

// Button checking is off unless this is called. Without it, a message matches whatever buttons and
// default button the code asks for.
ScriptedDialogs::Expectation& ScriptedDialogs::Expectation::withButtons(Buttons expectedButtons,
                                                                        Button expectedDefault) {
    checkButtons = true;
    buttons = expectedButtons;
    defaultButton = expectedDefault;
    return *this;
}

// The dialogs found on construction are kept so the destructor can reinstall them. This lets
// nested instances unwind in reverse order.
ScriptedDialogs::ScriptedDialogs() : previous_(&AppDialogs()) {
    InstallDialogs(this);
}

// The previous dialogs are reinstalled before leftovers are reported. ADD_FAILURE here fails the
// test that is still running.
ScriptedDialogs::~ScriptedDialogs() {
    InstallDialogs(previous_);
    for (const Expectation& left : expected_) {
        ADD_FAILURE() << "expected dialog never opened: " << describe(left);
    }
}

// The title must match exactly. The text must also match exactly unless the expectation's
// textContains flag is set.
ScriptedDialogs::Expectation& ScriptedDialogs::expectMessage(Icon icon, const QString& title,
                                                             const QString& text, Button answer) {
    Expectation expectation;
    expectation.kind = Kind::Message;
    expectation.icon = icon;
    expectation.title = title;
    expectation.text = text;
    expectation.button = answer;
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

// The text is matched as a substring of the exception text. An empty string therefore matches any
// exception.
ScriptedDialogs::Expectation& ScriptedDialogs::expectException(Answer answer,
                                                               const QString& textContains) {
    Expectation expectation;
    expectation.kind = Kind::Exception;
    expectation.text = textContains;
    expectation.answer = answer;
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

// An empty objectName matches any screen. drive runs while the screen is shown and is expected to
// close it.
ScriptedDialogs::Expectation& ScriptedDialogs::expectModal(std::function<void(QWidget*)> drive,
                                                           const QString& objectName) {
    Expectation expectation;
    expectation.kind = Kind::Modal;
    expectation.text = objectName;
    expectation.drive = std::move(drive);
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectFolder(const QString& title,
                                                            const QString& folder) {
    Expectation expectation;
    expectation.kind = Kind::Folder;
    expectation.title = title;
    expectation.folder = folder;
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

// current is the printer the code offers and must match exactly. chosen is what the call returns.
ScriptedDialogs::Expectation& ScriptedDialogs::expectPrinter(const QString& current,
                                                             const QString& chosen) {
    Expectation expectation;
    expectation.kind = Kind::Printer;
    expectation.text = current;
    expectation.printer = chosen;
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

// The result is built here. SelectedName is padded with empty strings to the length of values, and
// surplus names are dropped. For example, values {A, B} with names {x} give SelectedName {x, ""}
// and SelectedCount 2.
ScriptedDialogs::Expectation& ScriptedDialogs::expectSelection(const QString& title,
                                                               const QStringList& values,
                                                               const QStringList& names) {
    Expectation expectation;
    expectation.kind = Kind::Selection;
    expectation.title = title;
    expectation.picked.SelectedCount = int(values.size());
    expectation.picked.SelectedValue = values;
    for (qsizetype row = 0; row < values.size(); ++row) {
        expectation.picked.SelectedName.append(row < names.size() ? names.at(row) : QString());
    }
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectDate(const QString& date) {
    Expectation expectation;
    expectation.kind = Kind::Date;
    expectation.date = date;
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

// The current face must match exactly, and chosen is returned as the user's choice.
ScriptedDialogs::Expectation& ScriptedDialogs::expectFont(const QString& currentFace,
                                                          const FontChoice& chosen) {
    Expectation expectation;
    expectation.kind = Kind::Font;
    expectation.text = currentFace;
    expectation.font = chosen;
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectPreview(const QString& title) {
    Expectation expectation;
    expectation.kind = Kind::Preview;
    expectation.text = title;
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

// opened is returned as the outcome of opening the file.
ScriptedDialogs::Expectation& ScriptedDialogs::expectOpenFile(const QString& path, bool opened) {
    Expectation expectation;
    expectation.kind = Kind::OpenFile;
    expectation.text = path;
    expectation.opened = opened;
    expected_.push_back(std::move(expectation));
    return expected_.back();
}

QImage ScriptedDialogs::renderPage(const PreviewPages& pages, int page, int dotsPerInch) {
    const QRectF millimetres = pages.layout.fullRect(QPageLayout::Millimeter);
    constexpr double kMillimetresPerInch = 25.4;
    QImage image(qRound(millimetres.width() * dotsPerInch / kMillimetresPerInch),
                 qRound(millimetres.height() * dotsPerInch / kMillimetresPerInch),
                 QImage::Format_RGB32);
    // At 100 dpi this is 100·1000/25.4 ≈ 3937 dots per metre, which keeps the image's resolution
    // equal to the one it was drawn at.
    const int dotsPerMetre = qRound(dotsPerInch * 1000 / kMillimetresPerInch);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // The image is filled white first, so areas left unpainted and the image returned for a
    // missing page are blank.
    image.fill(Qt::white);
    if (page < 0 || page >= pages.count) {
        ADD_FAILURE() << "the preview has no page " << page << " (" << pages.count << " pages)";
        return image;
    }
    QPainter painter(&image);
    pages.paint(painter, page);
    return image;
}

// Describes everything the code opened, including the buttons and the default button, so a failure
// shows the full call.
std::string ScriptedDialogs::describe(const Record& record) {
    std::string text = kindName(record.kind);
    switch (record.kind) {
        case Kind::Message:
            text += std::string(" (") + iconName(record.icon) + ", " + buttonsName(record.buttons) +
                    ", default " + buttonName(record.defaultButton) + ") titled \"" +
                    record.title.toStdString() + "\": \"" + record.text.toStdString() + "\"";
            break;
        case Kind::Exception:
            text += ": \"" + record.text.toStdString() + "\"";
            break;
        case Kind::Modal:
            text += " \"" + record.text.toStdString() + "\"";
            break;
        case Kind::Folder:
            text += " titled \"" + record.title.toStdString() + "\"";
            break;
        case Kind::Printer:
            text += " on \"" + record.text.toStdString() + "\"";
            break;
        case Kind::Selection:
            text += " titled \"" + record.title.toStdString() + "\" on \"" +
                    record.selection.SelectCommandText.describe().toStdString() + "\"";
            break;
        case Kind::Date:
            break;
        case Kind::Font:
            text += " on \"" + record.text.toStdString() + "\"";
            break;
        case Kind::Preview:
            text += " titled \"" + record.text.toStdString() + "\" of " +
                    std::to_string(record.preview.count) + " pages";
            break;
        case Kind::OpenFile:
            text += " \"" + record.text.toStdString() + "\"";
            break;
    }
    return text;
}

// Describes only what the expectation checks. Buttons appear only when checkButtons is set, and
// empty texts or titles that match anything are left out.
std::string ScriptedDialogs::describe(const Expectation& expectation) {
    std::string text = kindName(expectation.kind);
    switch (expectation.kind) {
        case Kind::Message:
            text += std::string(" (") + iconName(expectation.icon);
            if (expectation.checkButtons) {
                text += std::string(", ") + buttonsName(expectation.buttons) + ", default " +
                        buttonName(expectation.defaultButton);
            }
            text += ") titled \"" + expectation.title.toStdString() + "\": \"" +
                    expectation.text.toStdString() + "\"";
            break;
        case Kind::Exception:
            if (!expectation.text.isEmpty()) {
                text += " containing \"" + expectation.text.toStdString() + "\"";
            }
            break;
        case Kind::Modal:
            if (!expectation.text.isEmpty()) {
                text += " \"" + expectation.text.toStdString() + "\"";
            }
            break;
        case Kind::Folder:
            text += " titled \"" + expectation.title.toStdString() + "\"";
            break;
        case Kind::Printer:
            text += " on \"" + expectation.text.toStdString() + "\"";
            break;
        case Kind::Selection:
            if (!expectation.title.isEmpty()) {
                text += " titled \"" + expectation.title.toStdString() + "\"";
            }
            break;
        case Kind::Date:
            break;
        case Kind::Font:
            text += " on \"" + expectation.text.toStdString() + "\"";
            break;
        case Kind::Preview:
            text += " titled \"" + expectation.text.toStdString() + "\"";
            break;
        case Kind::OpenFile:
            text += " \"" + expectation.text.toStdString() + "\"";
            break;
    }
    return text;
}

// The record is logged before any check, so records() holds every dialog, even an unexpected or
// mismatched one. The front expectation is used up even on a mismatch, so later expectations stay
// paired with later dialogs. A Date matches on its kind alone, and an empty Modal name or
// Selection title matches any.
bool ScriptedDialogs::take(const Record& record, Expectation& taken) {
    records_.push_back(record);
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected " << describe(record);
        return false;
    }
    taken = std::move(expected_.front());
    expected_.pop_front();

    bool matches = taken.kind == record.kind;
    if (matches) {
        switch (record.kind) {
            case Kind::Message:
                matches = taken.icon == record.icon && taken.title == record.title &&
                          (taken.textContains ? record.text.contains(taken.text)
                                              : taken.text == record.text) &&
                          (!taken.checkButtons || (taken.buttons == record.buttons &&
                                                   taken.defaultButton == record.defaultButton));
                break;
            case Kind::Exception:
                matches = record.text.contains(taken.text);
                break;
            case Kind::Modal:
                matches = taken.text.isEmpty() || taken.text == record.text;
                break;
            case Kind::Folder:
                matches = taken.title == record.title;
                break;
            case Kind::Printer:
                matches = taken.text == record.text;
                break;
            case Kind::Selection:
                matches = taken.title.isEmpty() || taken.title == record.title;
                break;
            case Kind::Date:
                break;
            case Kind::Font:
            case Kind::Preview:
                matches = taken.text == record.text;
                break;
            case Kind::OpenFile:
                matches = taken.textContains ? record.text.contains(taken.text)
                                             : taken.text == record.text;
                break;
        }
    }
    if (!matches) {
        ADD_FAILURE() << "dialog differs from the one expected\n  opened:   " << describe(record)
                      << "\n  expected: " << describe(taken);
    }
    return matches;
}

// The whileShown callback runs before the answer is returned, so a test can inspect the program
// while the box is notionally open.
Dialogs::Button ScriptedDialogs::message(Icon icon, const QString& title, const QString& text,
                                         Buttons buttons, Button defaultButton) {
    Record record;
    record.kind = Kind::Message;
    record.icon = icon;
    record.title = title;
    record.text = text;
    record.buttons = buttons;
    record.defaultButton = defaultButton;
    Expectation taken;
    if (!take(record, taken)) {
        return escapeAnswer(buttons);
    }
    if (taken.whileShown) {
        taken.whileShown();
    }
    return taken.button;
}

Answer ScriptedDialogs::exception(const QString& text) {
    Record record;
    record.kind = Kind::Exception;
    record.text = text;
    Expectation taken;
    if (!take(record, taken)) {
        // An unscripted or mismatched exception is answered with Exit.
        return Answer::Exit;
    }
    return taken.answer;
}

// A null screen is reported without a Record. A screen that does not match its expectation is
// never shown.
void ScriptedDialogs::runModal(QWidget* screen) {
    if (screen == nullptr) {
        ADD_FAILURE() << "runModal without a screen";
        return;
    }
    Record record;
    record.kind = Kind::Modal;
    record.text = screen->objectName();
    Expectation taken;
    if (!take(record, taken)) {
        return;
    }
    // Shown without modality, so the test goes on while the screen is up.
    screen->show();
    screen->activateWindow();
    if (!QTest::qWaitForWindowActive(screen)) {
        ADD_FAILURE() << "modal screen \"" << record.text.toStdString()
                      << "\" did not become active";
    }
    if (taken.drive) {
        taken.drive(screen);
    }
    // A screen left open after drive is a failure. Without drive, closing it is the expected
    // dismissal.
    if (screen->isVisible()) {
        if (taken.drive) {
            ADD_FAILURE() << "modal screen \"" << record.text.toStdString() << "\" was left open";
        }
        closeScreen(screen);
    }
}

QString ScriptedDialogs::chooseFolder(QWidget* /*owner*/, const QString& title) {
    Record record;
    record.kind = Kind::Folder;
    record.title = title;
    Expectation taken;
    if (!take(record, taken)) {
        // An unscripted or mismatched request gets an empty folder.
        return {};
    }
    return taken.folder;
}

QString ScriptedDialogs::choosePrinter(QWidget* /*owner*/, const QString& current) {
    Record record;
    record.kind = Kind::Printer;
    record.text = current;
    Expectation taken;
    if (!take(record, taken)) {
        return {};
    }
    return taken.printer;
}

SelectionResult ScriptedDialogs::selectItem(QWidget* /*owner*/, Database& /*db*/,
                                            const Selection& request) {
    Record record;
    record.kind = Kind::Selection;
    record.title = request.title;
    record.text = request.SelectCommandText.sql;
    record.selection = request;
    Expectation taken;
    if (!take(record, taken)) {
        // A mismatch returns a default SelectionResult.
        return {};
    }
    return taken.picked;
}

QString ScriptedDialogs::pickDate(QWidget* /*owner*/) {
    Record record;
    record.kind = Kind::Date;
    Expectation taken;
    if (!take(record, taken)) {
        return {};
    }
    return taken.date;
}

FontChoice ScriptedDialogs::chooseFont(QWidget* /*owner*/, const QString& currentFace) {
    Record record;
    record.kind = Kind::Font;
    record.text = currentFace;
    Expectation taken;
    if (!take(record, taken)) {
        return {};
    }
    return taken.font;
}

// Nothing is returned. The record keeps a copy of the pages, so a test can pass
// records().back().preview to renderPage.
void ScriptedDialogs::previewPages(QWidget* /*owner*/, const PreviewPages& pages) {
    Record record;
    record.kind = Kind::Preview;
    record.text = pages.title;
    record.preview = pages;
    Expectation taken;
    take(record, taken);
}

// An unscripted or mismatched file counts as not opened.
bool ScriptedDialogs::openFile(const QString& path) {
    Record record;
    record.kind = Kind::OpenFile;
    record.text = path;
    Expectation taken;
    if (!take(record, taken)) {
        return false;
    }
    return taken.opened;
}

}  // namespace quorvane
