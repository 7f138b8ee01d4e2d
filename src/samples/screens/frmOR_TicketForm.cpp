/*
 * The voucher-sample screen: a RecordForm with the clerk's frame (contract, texts, face value,
 * guarantee period, customer confirmation) above the supervisor's verdict frame, each enabled by
 * the user's SampleRole. Shown samples come from TicketForms; a save gathers the fields into a
 * TicketSample for TicketFormWriter; a delete runs TicketForms' guarded statement and explains a
 * kept row from a fresh read. Database work runs inside Procedure steps, and only a Done outcome
 * lets the screen go on. The loading_ flag is raised while a stored row fills the fields, so the
 * title's length limit leaves stored text alone. The toolbar's two menus build and open the
 * sample's template and confirmation documents from the shown fields.
 */
#include "samples/screens/frmOR_TicketForm.h"

#include "core/CurrentUser.h"
#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "core/PrintOffsets.h"
#include "db/BusinessLookups.h"
#include "db/ExecuteNoQuery.h"
#include "db/FieldReaders.h"
#include "documents/rules/TicketFormDocuments.h"
#include "documents/rules/TicketTemplates.h"
#include "ui/Dialogs.h"
#include "ui/FieldKinds.h"
#include "ui/FormWidgets.h"
#include "ui/SetBusy.h"
#include "ui/frmAP_ModCalendar.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <functional>

namespace quorvane {

namespace {

const QString kTable = QStringLiteral("OR_TicketForm");
const QString kKey = QStringLiteral("NoTicketForm");
// Object names of the main window's two pop-up menus, looked up by popUpMenu.
const QString kTicketFormMenu = QStringLiteral("mnuTF_TicketForm");
const QString kTicketTemplateMenu = QStringLiteral("mnuTF_TicketTemplate");
// The most characters the title field keeps, enforced by limitLength while no stored row is
// loading.
constexpr int kTitleLength = 30;
// The window's designed size in twips. The list follows a resize as designed for a screen of
// 7836 twips with a list of 6696: at this screen's height it stands that much taller.
constexpr int kWidthTwips = 11820;
constexpr int kHeightTwips = 9024;
constexpr int kListWidthTwips = 2652;
// With this screen's 9024 twips the list stands 6696 + (9024 - 7836) = 7884 twips tall.
constexpr int kListHeightTwips = 6696 + (kHeightTwips - 7836);

// A one-line field with an object name and a cap on typed characters; the callers pick 10 for
// dates, 12 for the contract, 50 for the remarks.
QLineEdit* textField(const QString& name, int maxLength, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    return field;
}

// A text field of several lines, `lines` high at least.
QPlainTextEdit* linesField(const QString& name, int lines, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    // Tab leaves the field instead of inserting a tab character, so Tab keeps moving through the
    // form.
    field->setTabChangesFocus(true);
    field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QFontMetrics metrics(field->font());
    const QMargins margins = field->contentsMargins();
    // The minimum height covers `lines` text lines plus the document margin above and below and
    // the frame's margins: with a spacing of 16, a margin of 4 and frame margins of 1, two lines
    // need 32 + 8 + 2 = 42 pixels.
    field->setMinimumHeight(metrics.lineSpacing() * lines +
                            2 * int(field->document()->documentMargin()) + margins.top() +
                            margins.bottom());
    return field;
}

// A stored date-time column rendered as text through TimeText.
QString timeText(const QSqlRecord& row, const QString& column) {
    return TimeText(FieldDateTime(row, column));
}

// Focuses a field of several lines: its whole text selected, or the caret at its start or end.
enum class Caret { SelectAll, Start, End };
bool focusLines(QPlainTextEdit* field, Caret caret) {
    // When the focus cannot be set the caret is left alone and false tells the caller the step did
    // not happen.
    if (!SetFocusControl(field)) {
        return false;
    }
    QTextCursor cursor = field->textCursor();
    if (caret == Caret::SelectAll) {
        cursor.select(QTextCursor::Document);
    } else {
        cursor.movePosition(caret == Caret::Start ? QTextCursor::Start : QTextCursor::End);
    }
    field->setTextCursor(cursor);
    return true;
}

// The keys that move between fields, for the places the shared field kinds do not reach: a
// field of several lines in the field order, and a line field whose previous field has several
// lines. Enter (Shift+Enter or Ctrl+Enter breaks the line) and Right at the end go forward;
// Left at the start and Backspace in an empty field go back.
class FieldSteps : public QObject {
public:
    // Parented to the field, so the filter is destroyed with it. `forward` receives true for Enter
    // (the next field's text selected) and false for Right at the end; either callback may be
    // empty, which disables that direction.
    FieldSteps(QWidget* field, std::function<bool(bool selectAll)> forward,
               std::function<bool()> back)
        : QObject(field), forward_(std::move(forward)), back_(std::move(back)) {
        field->installEventFilter(this);
    }

protected:
    // Returning true swallows the key; everything other than a key press, and any key no rule
    // takes, reaches the field unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (auto* lines = qobject_cast<QPlainTextEdit*>(watched)) {
            return linesKey(lines, key);
        }
        if (auto* line = qobject_cast<QLineEdit*>(watched)) {
            return lineKey(line, key);
        }
        return false;
    }

private:
    bool linesKey(QPlainTextEdit* field, const QKeyEvent* key) {
        const QTextCursor cursor = field->textCursor();
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
                    // The filter swallows this key, so the line break is inserted here rather than
                    // by the field.
                    field->textCursor().insertText(QStringLiteral("\n"));
                    return true;
                }
                // When there is no next step or it fails, false lets the field handle Enter
                // itself, which inserts a line break.
                return forward_ && forward_(true);
            case Qt::Key_Right:
                // With a selection, or the caret not at the end, Right just moves the caret as
                // usual.
                return !cursor.hasSelection() && cursor.atEnd() && forward_ && forward_(false);
            case Qt::Key_Left:
                return !cursor.hasSelection() && cursor.atStart() && back_ && back_();
            case Qt::Key_Backspace:
                // Backspace steps back only in an empty document, so it never deletes text and
                // moves in one press.
                return field->document()->isEmpty() && back_ && back_();
            default:
                return false;
        }
    }

    bool lineKey(QLineEdit* field, const QKeyEvent* key) {
        // Line fields are filtered only to step back into a field of several lines; their forward
        // keys belong to the shared field kinds.
        if (!back_) {
            return false;
        }
        switch (key->key()) {
            case Qt::Key_Left:
                return !field->hasSelectedText() && field->cursorPosition() == 0 && back_();
            case Qt::Key_Backspace:
                // Stepping back needs an empty field with no selection and LastTypedLength() at
                // zero; anything else is an ordinary Backspace.
                return field->text().isEmpty() && !field->hasSelectedText() &&
                       LastTypedLength() == 0 && back_();
            default:
                return false;
        }
    }

    std::function<bool(bool)> forward_;
    std::function<bool()> back_;
};

// Runs `leave` when the field loses the focus to another control of the program (not when a
// dialog or another window merely takes it for a while).
class FocusOut : public QObject {
public:
    // Also parented to the field; the filter only watches and always returns false, so the field
    // still gets its focus-out.
    FocusOut(QWidget* field, std::function<void()> leave)
        : QObject(field), leave_(std::move(leave)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Activating another window or opening a pop-up takes the focus only for a while;
            // those reasons do not count as leaving the field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                leave_();
            }
        }
        return false;
    }

private:
    std::function<void()> leave_;
};

// Keeps a field of several lines at `maximum` characters (a line break counts as one): what is
// typed or pasted beyond it is dropped. `active` tells when the limit applies (not while a
// stored text is shown as stored).
void limitLength(QPlainTextEdit* field, int maximum, std::function<bool()> active) {
    // characterCount includes the document's closing paragraph separator, hence the -1. With
    // maximum 30, 28 characters and five pasted at the end, excess is 3 and the three characters
    // before the caret go, leaving 30.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [=] {
        const int excess = field->document()->characterCount() - 1 - maximum;
        // active() is false while loadRecord fills the fields, so a stored title longer than the
        // limit is shown whole.
        if (excess <= 0 || !active()) {
            return;
        }
        // What arrived last stands before the caret.
        QTextCursor cursor = field->textCursor();
        const int end = cursor.position();
        cursor.setPosition(qMax(0, end - excess));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // When the caret stood nearer the start than the excess (qMax clamps the start at 0), too
        // little was removed; the surplus is then cut from the end, keeping the first `maximum`
        // characters.
        if (field->document()->characterCount() - 1 > maximum) {
            cursor.movePosition(QTextCursor::Start);
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, maximum);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    });
}

}  // namespace

// The base receives the caption, the list's caption, the designed sizes and the toolbar's keys
// with their captions. buildFields runs before formLoad so every widget pointer is set whenever a
// record is loaded or a mode applied.
frmOR_TicketForm::frmOR_TicketForm(Database& db, const SettingsStore& settings, QWidget* parent)
    : RecordForm(db,
                 {QStringLiteral("C2-禮卷票樣確認單"), QStringLiteral("發行業者：票樣編號"),
                  kWidthTwips, kHeightTwips, kListWidthTwips, kListHeightTwips},
                 {{QStringLiteral("AddNew"), QStringLiteral("新增"), QStringLiteral("新增")},
                  {QStringLiteral("Edit"), QStringLiteral("修改"), QStringLiteral("修改")},
                  {QStringLiteral("Delete"), QStringLiteral("刪除"), QStringLiteral("刪除")},
                  {QStringLiteral("Cancel"), QStringLiteral("取消"), QStringLiteral("取消")},
                  {QStringLiteral("Save"), QStringLiteral("儲存"), QStringLiteral("存檔")},
                  {QStringLiteral("Find"), QStringLiteral("尋找"), QString()},
                  {QStringLiteral("TicketForm"), QStringLiteral("票樣確認書"), QString()},
                  {QStringLiteral("TicketTemplate"), QStringLiteral("票卷範本"), QString()},
                  {QStringLiteral("Quit"), QStringLiteral("離開"), QStringLiteral("離開")}},
                 parent),
      settings_(settings),
      forms_(db) {
    setObjectName(QStringLiteral("frmOR_TicketForm"));
    buildFields();
    formLoad();
}

void frmOR_TicketForm::buildFields() {
    // The two group boxes stack vertically; the clerk's frame gets stretch 1 and so takes the
    // extra height.
    auto* frames = new QVBoxLayout(dataFrame());
    frames->setSpacing(6);

    // 經辦作業: the clerk's part.
    ssfHandling_ = new QGroupBox(QStringLiteral("經辦作業"), dataFrame());
    ssfHandling_->setObjectName(QStringLiteral("ssfHandling"));
    auto* handling = new QGridLayout(ssfHandling_);
    handling->setHorizontalSpacing(6);
    handling->setVerticalSpacing(5);
    txtNoContract_ = textField(QStringLiteral("txtNoContract"), 12, ssfHandling_);
    cmdSelectNoContract_ = MakeChooserButton(ssfHandling_, QStringLiteral("cmdSelectNoContract"));
    sspNoTicketForm_ = MakePanel(ssfHandling_, QStringLiteral("sspNoTicketForm"));
    txtTitleTicket_ = linesField(QStringLiteral("txtTitleTicket"), 2, ssfHandling_);
    // The title box is fixed at two lines with no scroll bar; limitLength keeps its text to
    // kTitleLength characters.
    txtTitleTicket_->setMaximumHeight(txtTitleTicket_->minimumHeight());
    txtTitleTicket_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sspNameCompany_ = MakePanel(ssfHandling_, QStringLiteral("sspNameCompany"));
    txtNameTicket_ = textField(QStringLiteral("txtNameTicket"), 16, ssfHandling_);
    // Nine characters: digits alone stay below ParseFaceValue's upper bound of 2147483647.
    txtAmountTicket_ = textField(QStringLiteral("txtAmountTicket"), 9, ssfHandling_);
    txtAmountTicket_->setAlignment(Qt::AlignRight);
    txtDateBeginning_ = textField(QStringLiteral("txtDateBeginning"), 10, ssfHandling_);
    cmdSelectDateBeginning_ =
        MakeChooserButton(ssfHandling_, QStringLiteral("cmdSelectDateBeginning"));
    txtDateEnd_ = textField(QStringLiteral("txtDateEnd"), 10, ssfHandling_);
    cmdSelectDateEnd_ = MakeChooserButton(ssfHandling_, QStringLiteral("cmdSelectDateEnd"));
    // The usage notes take whatever height the frames leave.
    txtNoteTicket_ = linesField(QStringLiteral("txtNoteTicket"), 4, ssfHandling_);
    txtNoteTicket_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNoteHandling_ = textField(QStringLiteral("txtNoteHandling"), 50, ssfHandling_);
    sspIdUserAddNew_ = MakePanel(ssfHandling_, QStringLiteral("sspIdUserAddNew"));
    sspTimeAddNew_ = MakePanel(ssfHandling_, QStringLiteral("sspTimeAddNew"));
    chkConfirmCustomer_ = new QCheckBox(QStringLiteral("已確認簽回"), ssfHandling_);
    chkConfirmCustomer_->setObjectName(QStringLiteral("chkConfirmCustomer"));
    sspDateConfirm_ = MakePanel(ssfHandling_, QStringLiteral("sspDateConfirm"));

    const auto caption = [](const QString& text, QWidget* parent) {
        return new QLabel(text, parent);
    };
    auto* contract = new QHBoxLayout;
    contract->setSpacing(2);
    contract->addWidget(txtNoContract_, 1);
    contract->addWidget(cmdSelectNoContract_);
    auto* period = new QHBoxLayout;
    period->setSpacing(2);
    period->addWidget(txtDateBeginning_, 1);
    period->addWidget(cmdSelectDateBeginning_);
    // The "～" between the two dates is a panel drawn without a frame, which also keeps it out of
    // the panel-height loop below.
    auto* tilde =
        MakePanel(ssfHandling_, QStringLiteral("sspDateTo"), QStringLiteral("～"), Qt::AlignCenter);
    tilde->setFrameStyle(QFrame::NoFrame);
    tilde->setMinimumWidth(0);
    period->addSpacing(4);
    period->addWidget(tilde);
    period->addSpacing(4);
    period->addWidget(txtDateEnd_, 1);
    period->addWidget(cmdSelectDateEnd_);

    handling->addWidget(caption(QStringLiteral("契約編號"), ssfHandling_), 0, 0);
    handling->addLayout(contract, 0, 1);
    handling->addWidget(caption(QStringLiteral("票樣編號"), ssfHandling_), 0, 2);
    handling->addWidget(sspNoTicketForm_, 0, 3);
    handling->addWidget(caption(QStringLiteral("票卷標題"), ssfHandling_), 1, 0, Qt::AlignTop);
    handling->addWidget(txtTitleTicket_, 1, 1, 1, 3);
    handling->addWidget(caption(QStringLiteral("發行業者"), ssfHandling_), 2, 0);
    handling->addWidget(sspNameCompany_, 2, 1, 1, 3);
    handling->addWidget(caption(QStringLiteral("商品名稱"), ssfHandling_), 3, 0);
    handling->addWidget(txtNameTicket_, 3, 1);
    handling->addWidget(caption(QStringLiteral("票卷價格"), ssfHandling_), 3, 2);
    handling->addWidget(txtAmountTicket_, 3, 3);
    handling->addWidget(caption(QStringLiteral("信託存續"), ssfHandling_), 4, 0);
    handling->addLayout(period, 4, 1, 1, 3);
    handling->addWidget(caption(QStringLiteral("使用說明"), ssfHandling_), 5, 0, Qt::AlignTop);
    handling->addWidget(txtNoteTicket_, 5, 1, 1, 3);
    handling->addWidget(caption(QStringLiteral("經辦備註"), ssfHandling_), 6, 0);
    handling->addWidget(txtNoteHandling_, 6, 1, 1, 3);
    handling->addWidget(caption(QStringLiteral("經辦人員"), ssfHandling_), 7, 0);
    handling->addWidget(sspIdUserAddNew_, 7, 1);
    handling->addWidget(caption(QStringLiteral("經辦時間"), ssfHandling_), 7, 2);
    handling->addWidget(sspTimeAddNew_, 7, 3);
    handling->addWidget(caption(QStringLiteral("客戶確認"), ssfHandling_), 8, 0);
    handling->addWidget(chkConfirmCustomer_, 8, 1);
    handling->addWidget(caption(QStringLiteral("簽回時間"), ssfHandling_), 8, 2);
    handling->addWidget(sspDateConfirm_, 8, 3);
    // Columns 1 and 3 share the width 2 : 3; row 5 (the usage notes) takes any spare height.
    handling->setColumnStretch(1, 2);
    handling->setColumnStretch(3, 3);
    handling->setRowStretch(5, 1);
    frames->addWidget(ssfHandling_, 1);

    // 主管審核: the supervisor's verdict.
    ssfVerify_ = new QGroupBox(QStringLiteral("主管審核"), dataFrame());
    ssfVerify_->setObjectName(QStringLiteral("ssfVerify"));
    auto* verify = new QGridLayout(ssfVerify_);
    verify->setHorizontalSpacing(6);
    verify->setVerticalSpacing(5);
    ssoVerifyApprove_ = new QRadioButton(QStringLiteral("票樣核准"), ssfVerify_);
    ssoVerifyApprove_->setObjectName(QStringLiteral("ssoVerifyApprove"));
    ssoVerifyReturn_ = new QRadioButton(QStringLiteral("票樣退回"), ssfVerify_);
    ssoVerifyReturn_->setObjectName(QStringLiteral("ssoVerifyReturn"));
    // Exclusive, so at most one verdict is on; setVerdict opens it briefly to show neither.
    verdicts_ = new QButtonGroup(this);
    verdicts_->addButton(ssoVerifyApprove_);
    verdicts_->addButton(ssoVerifyReturn_);
    txtNoteVerify_ = textField(QStringLiteral("txtNoteVerify"), 50, ssfVerify_);
    // The supervisor's remark stands out in dark red, also while browsing.
    QPalette remark = txtNoteVerify_->palette();
    // All three colour groups are set because modeChanged disables the verify frame while
    // browsing, and a disabled field would otherwise show its remark in the disabled colour.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        remark.setColor(group, QPalette::Text, QColor(Qt::darkRed));
    }
    txtNoteVerify_->setPalette(remark);
    sspIdUserVerifyApprove_ = MakePanel(ssfVerify_, QStringLiteral("sspIdUserVerifyApprove"));
    sspTimeVerifyApprove_ = MakePanel(ssfVerify_, QStringLiteral("sspTimeVerifyApprove"));
    sspIdUserVerifyReturn_ = MakePanel(ssfVerify_, QStringLiteral("sspIdUserVerifyReturn"));
    sspTimeVerifyReturn_ = MakePanel(ssfVerify_, QStringLiteral("sspTimeVerifyReturn"));
    auto* options = new QHBoxLayout;
    options->addWidget(ssoVerifyApprove_);
    options->addSpacing(12);
    options->addWidget(ssoVerifyReturn_);
    options->addStretch();
    verify->addWidget(caption(QStringLiteral("核定結果"), ssfVerify_), 0, 0);
    verify->addLayout(options, 0, 1, 1, 3);
    verify->addWidget(caption(QStringLiteral("核定備註"), ssfVerify_), 1, 0);
    verify->addWidget(txtNoteVerify_, 1, 1, 1, 3);
    verify->addWidget(caption(QStringLiteral("核定主管"), ssfVerify_), 2, 0);
    verify->addWidget(sspIdUserVerifyApprove_, 2, 1);
    verify->addWidget(caption(QStringLiteral("核定時間"), ssfVerify_), 2, 2);
    verify->addWidget(sspTimeVerifyApprove_, 2, 3);
    verify->addWidget(caption(QStringLiteral("主管退回"), ssfVerify_), 3, 0);
    verify->addWidget(sspIdUserVerifyReturn_, 3, 1);
    verify->addWidget(sspTimeVerifyReturn_, 3, 3);
    verify->setColumnStretch(1, 2);
    verify->setColumnStretch(3, 3);
    frames->addWidget(ssfVerify_);

    // The panels stand as tall as the fields beside them.
    const int rowHeight = txtNoContract_->sizeHint().height();
    // Only labels with a Panel frame shape are stretched: the plain captions and the frameless "～"
    // keep their natural height.
    for (QLabel* label : dataFrame()->findChildren<QLabel*>()) {
        if (label->frameShape() == QFrame::Panel) {
            label->setMinimumHeight(rowHeight);
        }
    }

    // Field kinds and the order Enter and the arrows move in.
    FieldKindFilter::Attach(txtNoContract_, FieldKind::ContractNumber,
                            {nullptr, nullptr, txtTitleTicket_});
    FieldKindFilter::Attach(txtNameTicket_, FieldKind::PlainText, {nullptr, txtAmountTicket_},
                            FieldKindFilter::Typing::Free);
    FieldKindFilter::Attach(txtAmountTicket_, FieldKind::SignedDecimal,
                            {txtNoContract_, txtDateBeginning_});
    FieldKindFilter::Attach(txtDateBeginning_, FieldKind::Date, {txtAmountTicket_, txtDateEnd_},
                            FieldKindFilter::Typing::Free);
    FieldKindFilter::Attach(txtDateEnd_, FieldKind::Date,
                            {txtDateBeginning_, nullptr, txtNoteTicket_},
                            FieldKindFilter::Typing::Free);
    FieldKindFilter::Attach(txtNoteHandling_, FieldKind::PlainText, {},
                            FieldKindFilter::Typing::Free);
    // Stepping back into a field of several lines puts the caret at the end of its text.
    const auto backToLines = [](QPlainTextEdit* field) {
        return [field] { return focusLines(field, Caret::End); };
    };
    new FieldSteps(
        txtTitleTicket_,
        [this](bool selectAll) {
            return SetFocusTextBox(txtNameTicket_, selectAll, false, !selectAll);
        },
        [this] { return SetFocusTextBox(txtNoContract_, false, true); });
    new FieldSteps(txtNameTicket_, {}, backToLines(txtTitleTicket_));
    new FieldSteps(txtNoteHandling_, {}, backToLines(txtNoteTicket_));
    // The limit is off while loading_ is raised by loadRecord.
    limitLength(txtTitleTicket_, kTitleLength, [this] { return !loading_; });
    // The end-date rule runs on leaving the start date and again after the start date is picked by
    // button, since a picked date is set without the field losing focus.
    new FocusOut(txtDateBeginning_, [this] { applyEndDateRule(); });

    // Every change of the contract text, including loadRecord's and the clears, looks up the
    // issuer again.
    connect(txtNoContract_, &QLineEdit::textChanged, this, [this] { refreshNameCompany(); });
    connect(cmdSelectNoContract_, &QPushButton::clicked, this, [this] { selectNoContract(); });
    connect(cmdSelectDateBeginning_, &QPushButton::clicked, this, [this] {
        pickDate(txtDateBeginning_);
        applyEndDateRule();
    });
    connect(cmdSelectDateEnd_, &QPushButton::clicked, this, [this] { pickDate(txtDateEnd_); });
}

QString frmOR_TicketForm::tableName() const {
    return kTable;
}

QString frmOR_TicketForm::keyColumn() const {
    return kKey;
}

Statement frmOR_TicketForm::listQuery() const {
    return TicketForms::ListQuery();
}

void frmOR_TicketForm::loadRecord(const QString& key) {
    // An empty record means the sample no longer exists; the fields are cleared so fieldsKey turns
    // empty and callers comparing it with the key see the load failed.
    const QSqlRecord row = forms_.row(key);
    if (row.isEmpty()) {
        clearRecord();
        return;
    }
    // Raised before the title is set so limitLength leaves a stored title as stored.
    loading_ = true;
    sspNoTicketForm_->setText(FieldText(row, QStringLiteral("NoTicketForm")));
    // This setText fires refreshNameCompany, so the issuer panel follows the loaded contract.
    txtNoContract_->setText(FieldText(row, QStringLiteral("NoContract")));
    txtTitleTicket_->setPlainText(FieldText(row, QStringLiteral("TitleTicket")));
    txtNameTicket_->setText(FieldText(row, QStringLiteral("NameTicket")));
    // The face value is read as a number and shown in plain digits, as ParseFaceValue accepts it.
    txtAmountTicket_->setText(QString::number(FieldLong(row, QStringLiteral("AmountTicket"))));
    txtDateBeginning_->setText(FieldText(row, QStringLiteral("DateBeginning")));
    txtDateEnd_->setText(FieldText(row, QStringLiteral("DateEnd")));
    txtNoteTicket_->setPlainText(FieldText(row, QStringLiteral("NoteTicket")));
    txtNoteHandling_->setText(FieldText(row, QStringLiteral("NoteHandling")));
    sspIdUserAddNew_->setText(FieldText(row, QStringLiteral("IdUserAddNew")));
    sspTimeAddNew_->setText(timeText(row, QStringLiteral("TimeAddNew")));
    const bool confirmed = FieldBoolean(row, QStringLiteral("ConfirmCustomer"));
    chkConfirmCustomer_->setChecked(confirmed);
    // The confirmation time is shown only while the sample is confirmed, whatever the column
    // holds.
    sspDateConfirm_->setText(confirmed ? timeText(row, QStringLiteral("DateConfirm")) : QString());
    // The raw VerifyApprove value: 1 shows approval, 0 a return, NULL neither.
    setVerdict(row.value(QStringLiteral("VerifyApprove")));
    txtNoteVerify_->setText(FieldText(row, QStringLiteral("NoteVerify")));
    sspIdUserVerifyApprove_->setText(FieldText(row, QStringLiteral("IdUserVerifyApprove")));
    sspTimeVerifyApprove_->setText(timeText(row, QStringLiteral("TimeVerifyApprove")));
    sspIdUserVerifyReturn_->setText(FieldText(row, QStringLiteral("IdUserVerifyReturn")));
    sspTimeVerifyReturn_->setText(timeText(row, QStringLiteral("TimeVerifyReturn")));
    loading_ = false;
}

void frmOR_TicketForm::clearFields() {
    // What an add clears; the sample's texts stay, so a new sample starts as a copy.
    sspNoTicketForm_->clear();
    txtNoContract_->clear();
    txtNoteVerify_->clear();
    sspIdUserAddNew_->clear();
    sspTimeAddNew_->clear();
    chkConfirmCustomer_->setChecked(false);
    sspDateConfirm_->clear();
    setVerdict(QVariant());
    for (QLabel* stamp : {sspIdUserVerifyApprove_, sspTimeVerifyApprove_, sspIdUserVerifyReturn_,
                          sspTimeVerifyReturn_}) {
        stamp->clear();
    }
}

void frmOR_TicketForm::clearRecord() {
    // clearFields empties the identity, stamps and verdict; the rest here empties the texts
    // clearFields keeps.
    clearFields();
    txtTitleTicket_->clear();
    txtNameTicket_->clear();
    txtAmountTicket_->clear();
    txtDateBeginning_->clear();
    txtDateEnd_->clear();
    txtNoteTicket_->clear();
    txtNoteHandling_->clear();
}

void frmOR_TicketForm::setVerdict(const QVariant& verifyApprove) {
    // An exclusive group cannot show both options off; it is opened for the moment.
    verdicts_->setExclusive(false);
    // NULL or a missing column leaves both options off; any value other than 1 or 0 does so as
    // well.
    const bool known = verifyApprove.isValid() && !verifyApprove.isNull();
    ssoVerifyApprove_->setChecked(known && verifyApprove.toInt() == 1);
    ssoVerifyReturn_->setChecked(known && verifyApprove.toInt() == 0);
    verdicts_->setExclusive(true);
}

QString frmOR_TicketForm::fieldsKey() const {
    // Null before buildFields has made the panel, so the accessor can be called during
    // construction.
    return sspNoTicketForm_ != nullptr ? sspNoTicketForm_->text() : QString();
}

void frmOR_TicketForm::refreshNameCompany() {
    const QString contract = txtNoContract_->text();
    QString name;
    // A blank or all-space contract shows no issuer without querying the database.
    if (!contract.trimmed().isEmpty()) {
        Procedure procedure(ScreenLocation(QStringLiteral("txtNoContract_Change")) +
                            QStringLiteral("契約編號　　　　：") + contract);
        // Whatever became of the look-up, the panel shows what it found (nothing when it
        // failed) rather than another contract's issuer.
        static_cast<void>(procedure.step([&] { name = GetNameCompany(db(), contract); }));
    }
    sspNameCompany_->setText(name);
}

void frmOR_TicketForm::applyEndDateRule() {
    // Only a returned date replaces the end field: a start of 2024/03/15 with a blank end gives
    // 2025/04/15, while a valid end date is never overwritten.
    if (const std::optional<QString> end =
            GuaranteeEndDate(txtDateBeginning_->text(), txtDateEnd_->text())) {
        txtDateEnd_->setText(*end);
    }
}

void frmOR_TicketForm::pickDate(QLineEdit* field) {
    QString picked;
    // A cancelled picker leaves the field's text as it was.
    if (PickDate(picked, this)) {
        field->setText(picked);
    }
}

void frmOR_TicketForm::selectNoContract() {
    Selection request;
    request.title = kSampleContractPickerCaption;
    request.MultiSelect = false;
    request.SelectCommandText = TicketForms::contractChoices();
    SelectionResult picked;
    Procedure procedure(ScreenLocation(QStringLiteral("cmdSelectNoContract_Click")));
    if (procedure.step([&] { picked = AppDialogs().selectItem(this, db(), request); }) !=
            StepOutcome::Done ||
        picked.SelectedCount <= 0) {
        return;
    }
    // Setting the text fires the issuer look-up; the focus then moves on to the face value with
    // its text selected.
    txtNoContract_->setText(picked.SelectedValue.at(0));
    SetFocusTextBox(txtAmountTicket_, true);
}

bool frmOR_TicketForm::allowAdd() {
    // Only a clerk may add; the refusal has neither icon nor title.
    if (SampleRoleOf(CurrentUser()) != SampleRole::Clerk) {
        AppDialogs().message(Dialogs::Icon::None, QString(), SampleAddRefusalText());
        return false;
    }
    return true;
}

bool frmOR_TicketForm::allowEdit() {
    const QString key = currentKey();
    QString refusal;
    Procedure procedure(ScreenLocation(QStringLiteral("subFormEdit")) +
                        QStringLiteral("主索引值　　　　：") + key);
    // The rule is applied to the sample as it is now: another workstation may have judged or
    // printed it since it was shown. A rule that was not applied allows nothing.
    const StepOutcome checked = procedure.step([&] {
        // Reloading first means the rule judges the verdict and confirmation as stored now, read
        // back from the freshly filled radio button and check box.
        loadRecord(key);
        // loadRecord clears the fields when the row is gone, so the shown key no longer matches
        // and no rule is applied.
        if (fieldsKey() != key) {
            return;
        }
        refusal =
            SampleEditRefusal(db(), SampleRoleOf(CurrentUser()), key,
                              ssoVerifyApprove_->isChecked(), chkConfirmCustomer_->isChecked());
    });
    // A failed step or a vanished sample refuses silently; the failure was already reported by the
    // step.
    if (checked != StepOutcome::Done || fieldsKey() != key) {
        return false;
    }
    if (!refusal.isEmpty()) {
        AppDialogs().message(Dialogs::Icon::Warning, kSampleEditTitle, refusal);
        return false;
    }
    return true;
}

void frmOR_TicketForm::beginAdd() {
    // clearFields keeps the texts, so the new sample starts as a copy of the one shown.
    clearFields();
    SetFocusTextBox(txtNoContract_, false, true);
}

void frmOR_TicketForm::beginEdit() {
    // A supervisor starts at the verdict; a clerk or a user with neither role starts in the title
    // with its text selected.
    if (SampleRoleOf(CurrentUser()) == SampleRole::Supervisor) {
        SetFocusControl(ssoVerifyApprove_);
    } else {
        focusLines(txtTitleTicket_, Caret::SelectAll);
    }
}

void frmOR_TicketForm::modeChanged(bool editing) {
    const SampleRole role = SampleRoleOf(CurrentUser());
    // A clerk gets only the handling frame and a supervisor only the verify frame; a user with
    // neither role gets both, while TicketFormWriter decides which columns that role writes.
    ssfHandling_->setEnabled(editing && role != SampleRole::Supervisor);
    ssfVerify_->setEnabled(editing && role != SampleRole::Clerk);
    // The contract can be chosen only for a new sample; a modification keeps the sample's
    // contract.
    txtNoContract_->setEnabled(isAdding());
    cmdSelectNoContract_->setEnabled(isAdding());
    // Find and the two document menus act on a shown, saved sample, so they are off while adding
    // or modifying.
    for (const QString& key :
         {QStringLiteral("Find"), QStringLiteral("TicketForm"), QStringLiteral("TicketTemplate")}) {
        toolbarAction(key)->setEnabled(!editing);
    }
    if (!editing && fieldsKey().isEmpty()) {
        // Browsing without a sample on display: an empty table, an add cancelled on one, or a
        // sample another workstation deleted.
        clearRecord();
        toolbarAction(QStringLiteral("Edit"))->setEnabled(false);
    }
}

bool frmOR_TicketForm::checkRecord() {
    // A contract of only spaces counts as none; the warning puts the focus in the contract field.
    if (txtNoContract_->text().trimmed().isEmpty()) {
        warn(kSampleSaveCheckTitle, SampleNoContractText(), txtNoContract_);
        return false;
    }
    // Only a clerk's save writes the face value.
    if (SampleRoleOf(CurrentUser()) == SampleRole::Clerk &&
        !ParseFaceValue(txtAmountTicket_->text())) {
        warn(kSampleSaveCheckTitle, SampleBadFaceValueText(txtAmountTicket_->text()),
             txtAmountTicket_);
        return false;
    }
    return true;
}

std::optional<QString> frmOR_TicketForm::writeRecord() {
    TicketSample sample;
    // An empty number tells the writer to take a new one; a modification names the sample shown.
    sample.noTicketForm = isAdding() ? QString() : fieldsKey();
    // The contract is trimmed; all other texts go as typed.
    sample.noContract = txtNoContract_->text().trimmed();
    sample.titleTicket = txtTitleTicket_->toPlainText();
    sample.nameTicket = txtNameTicket_->text();
    sample.amountTicket = txtAmountTicket_->text();
    sample.dateBeginning = txtDateBeginning_->text();
    sample.dateEnd = txtDateEnd_->text();
    sample.noteTicket = txtNoteTicket_->toPlainText();
    sample.noteHandling = txtNoteHandling_->text();
    sample.confirmCustomer = chkConfirmCustomer_->isChecked();
    // Approve wins if both were somehow on; neither option on leaves the verdict unchanged.
    sample.verdict = ssoVerifyApprove_->isChecked()  ? SampleVerdict::Approve
                     : ssoVerifyReturn_->isChecked() ? SampleVerdict::Return
                                                     : SampleVerdict::Unchanged;
    sample.noteVerify = txtNoteVerify_->text();

    TicketFormWriter writer(db());
    SampleSaveResult result;
    const QString location = QStringLiteral("例外程序：\tFormSave\r\n");
    Procedure procedure(location);
    const StepOutcome outcome = procedure.step([&] {
        // On a Failure the location gains the statement that was running and the failure is
        // rethrown for the step to report.
        try {
            result = writer.save(sample, CurrentUser());
        } catch (const Failure&) {
            procedure.setLocation(location + QStringLiteral("sSQL　　　　　　：") +
                                  writer.statement() + QStringLiteral("\r\n"));
            throw;
        }
    });
    if (outcome != StepOutcome::Done) {
        // A failed step returns no number, so the screen stays in its mode.
        return std::nullopt;  // the screen stays in its mode with everything as typed
    }
    // A refusal from the writer (vanished sample, number clash, bad contract or amount) is shown
    // with its title and focuses the field it names.
    if (!result.saved) {
        QWidget* focus = result.field == SampleField::Contract ? txtNoContract_
                         : result.field == SampleField::Amount ? txtAmountTicket_
                                                               : nullptr;
        warn(result.title, result.message, focus);
        return std::nullopt;
    }
    return result.noTicketForm;
}

bool frmOR_TicketForm::allowDelete() {
    QString refusal;
    Procedure procedure(ScreenLocation(QStringLiteral("subFormDelete")));
    if (procedure.step([&] {
            // Judged on what is shown: the contract field, the shown number against the current
            // key, and the shown approval.
            refusal = SampleDeleteRefusal(db(), txtNoContract_->text(), fieldsKey(), currentKey(),
                                          ssoVerifyApprove_->isChecked());
        }) != StepOutcome::Done) {
        return false;
    }
    if (!refusal.isEmpty()) {
        AppDialogs().message(Dialogs::Icon::Warning, kSampleDeleteCheckTitle, refusal);
        return false;
    }
    return true;
}

qint32 frmOR_TicketForm::deleteRecord(const QString& key) {
    // The guarded statement deletes only an unapproved, unprinted sample; any non-zero count is
    // returned as it is.
    const qint32 deleted = ExecuteNoQuery(db(), TicketForms::DeleteStatement(key));
    if (deleted != 0) {
        return deleted;
    }
    // Kept: another workstation approved or printed it meanwhile, or deleted it already.
    QSqlRecord row;
    QString refusal;
    Procedure procedure(ScreenLocation(QStringLiteral("subFormDelete")));
    if (procedure.step([&] {
            row = forms_.row(key);
            if (!row.isEmpty()) {
                refusal =
                    SampleDeleteRefusal(db(), FieldText(row, QStringLiteral("NoContract")), key,
                                        key, FieldLong(row, QStringLiteral("VerifyApprove")) == 1);
            }
        }) != StepOutcome::Done) {
        // A failed read returns -1, the same as a refusal; 0 is returned only when the sample no
        // longer exists.
        return -1;
    }
    if (row.isEmpty()) {
        return 0;
    }
    AppDialogs().message(Dialogs::Icon::Warning, kSampleDeleteCheckTitle, refusal);
    return -1;
}

QString frmOR_TicketForm::showRecordTitle() const {
    return kSampleLoadTitle;
}

void frmOR_TicketForm::toolbarKey(const QString& key) {
    // Keys other than these three are not handled here.
    if (key == QStringLiteral("Find")) {
        find();
    } else if (key == QStringLiteral("TicketForm")) {
        popUpMenu(kTicketFormMenu);
    } else if (key == QStringLiteral("TicketTemplate")) {
        popUpMenu(kTicketTemplateMenu);
    }
}

void frmOR_TicketForm::find() {
    // Find does nothing while adding or modifying.
    if (isEditing()) {
        return;
    }
    Selection request;
    request.title = kSampleFindCaption;
    request.MultiSelect = false;
    request.SelectCommandText = forms_.selection();
    SelectionResult picked;
    Procedure procedure(ScreenLocation(QStringLiteral("Find")));
    if (procedure.step([&] { picked = AppDialogs().selectItem(this, db(), request); }) !=
            StepOutcome::Done ||
        picked.SelectedCount <= 0) {
        return;
    }
    // The picked number is shown through the base form.
    subFormShowRecord(picked.SelectedValue.at(0));
}

void frmOR_TicketForm::popUpMenu(const QString& objectName) {
    // The main window holds the two pop-up menus; a screen shown on its own has none.
    if (auto* menu = window()->findChild<QMenu*>(objectName)) {
        // The menu opens at the mouse position.
        menu->popup(QCursor::pos());
    }
}

QString frmOR_TicketForm::sampleOrShown(const QString& sample) const {
    const QString number = sample.trimmed();
    // A blank argument, " " included, means the sample on display.
    return number.isEmpty() ? fieldsKey() : number;
}

bool frmOR_TicketForm::fieldTexts(const QString& title, TicketTemplateTexts& texts) {
    // The face value is checked before any text is copied; a bad value ends the caller with a
    // warning under its own title and moves no focus.
    const std::optional<qint32> faceValue = ParseFaceValue(txtAmountTicket_->text());
    if (!faceValue) {
        warn(title, SampleBadFaceValueText(txtAmountTicket_->text()));
        return false;
    }
    texts.title = txtTitleTicket_->toPlainText();
    texts.goodsName = txtNameTicket_->text();
    // The issuer name comes from the panel, which refreshNameCompany keeps in step with the
    // contract field.
    texts.issuerName = sspNameCompany_->text();
    texts.faceValue = *faceValue;
    texts.notes = txtNoteTicket_->toPlainText();
    texts.dateBeginning = txtDateBeginning_->text();
    texts.dateEnd = txtDateEnd_->text();
    return true;
}

bool frmOR_TicketForm::FormTicketTemplate_AddNew(const QString& sample, bool showTemplate) {
    const QString number = sampleOrShown(sample);
    const QString folder = TicketTemplateFolder(settings_);
    const QString fileName = TicketTemplateFileName(number);
    const QString path = folder + fileName;
    // Without a sample number no file is touched, though the path was already composed.
    if (number.isEmpty()) {
        warn(kTemplateAddNewTitle, kTemplateSampleMissing);
        return false;
    }
    QString failure;
    // Declining to overwrite records the cancellation as the failure; every step is then skipped
    // and that message is shown at the end.
    if (QFileInfo::exists(path) &&
        AppDialogs().message(Dialogs::Icon::Question, kTemplateOverwriteTitle,
                             TemplateOverwriteQuestion(folder, fileName), Dialogs::Buttons::YesNo,
                             Dialogs::Button::No) != Dialogs::Button::Yes) {
        failure = kTemplateCancelled;
    }
    Procedure procedure(
        TemplateAddNewLocation(number, number == fieldsKey() ? txtNoContract_->text() : QString()));
    // Each step that fails turns into its message; Exit leaves without one.
    const auto run = [&](const std::function<void()>& work, const QString& message) {
        // Once a failure is recorded or Exit was chosen, later steps do not run, so the first
        // failure is the one reported.
        if (!failure.isEmpty() || procedure.left()) {
            return;
        }
        const StepOutcome outcome = procedure.step(work);
        if (outcome == StepOutcome::Skipped) {
            failure = message;
        }
    };
    TicketTemplateTexts texts;
    // A UnitOfWork is opened and released at once, so a connection problem shows as the connection
    // message before anything is read.
    run([&] { UnitOfWork connection(db()); }, kTemplateConnectionFailed);
    run(
        [&] {
            // A database failure goes on to the step's own handling; any other Failure's
            // description becomes the message instead.
            try {
                ReadSampleIssuer(db(), number, texts);
            } catch (const DatabaseFailure&) {
                throw;
            } catch (const Failure& missing) {
                failure = missing.description();
            }
        },
        kTemplateSampleMissing);
    run(
        [&] {
            // The sample is put on display when another is shown, since the template's texts come
            // from the screen's fields.
            if (number != fieldsKey()) {
                subFormShowRecord(number);
            }
            // Still not shown means the load failed or the sample is gone.
            if (number != fieldsKey()) {
                failure = kTemplateReloadFailed;
            }
        },
        kTemplateReloadFailed);
    if (procedure.left()) {
        return false;
    }
    // A bad face value has already warned, so the template message is not added.
    if (failure.isEmpty() && !fieldTexts(kTemplateAddNewTitle, texts)) {
        return false;
    }
    TicketTemplateOutcome outcome;
    if (failure.isEmpty()) {
        // The generator's failures name the generator.
        procedure.setLocation(TicketTemplateLocation());
        // The busy state brackets only the generation and is cleared whatever its outcome.
        SetBusy(this, true);
        run([&] { outcome = CreateTicketDocumentsTemplate(db(), path, texts, PrintOffsets()); },
            kTemplateGenerationFailed);
        SetBusy(this, false);
        if (procedure.left()) {
            return false;
        }
        // A generator that ran but built nothing shows its own message first, then the general
        // generation failure.
        if (failure.isEmpty() && !outcome.built) {
            AppDialogs().message(Dialogs::Icon::Warning, kTemplateBuildTitle, outcome.message);
            failure = kTemplateGenerationFailed;
        }
    }
    if (!failure.isEmpty()) {
        warn(kTemplateAddNewTitle, failure);
        return false;
    }
    // The built file is opened only when the caller asks.
    if (showTemplate) {
        AppDialogs().openFile(path);
    }
    return true;
}

bool frmOR_TicketForm::FormTicketTemplate_Open(const QString& sample) {
    const QString number = sampleOrShown(sample);
    const QString folder = TicketTemplateFolder(settings_);
    const QString fileName = TicketTemplateFileName(number);
    // A blank number or a missing file gives one message naming the folder and file.
    if (number.isEmpty() || !QFileInfo::exists(folder + fileName)) {
        warn(kTemplateOpenTitle, TemplateMissingMessage(folder, fileName));
        return false;
    }
    SetBusy(this, true);
    const bool opened = AppDialogs().openFile(folder + fileName);
    SetBusy(this, false);
    return opened;
}

void frmOR_TicketForm::FormTicketForm_AddNew() {
    const QString number = fieldsKey();
    // The confirmation always concerns the sample on display.
    if (number.isEmpty()) {
        warn(kTicketFormTitle, kTemplateSampleMissing);
        return;
    }
    const QString folder = TicketFormFolder(settings_);
    const QString fileName = TicketFormFileName(number);
    QString failure;
    if (QFileInfo::exists(folder + fileName) &&
        AppDialogs().message(Dialogs::Icon::Question, kTicketFormOverwriteTitle,
                             TicketFormOverwriteQuestion(folder, fileName), Dialogs::Buttons::YesNo,
                             Dialogs::Button::No) != Dialogs::Button::Yes) {
        failure = kTemplateCancelled;
    }
    // A missing image is what the user must mend first, whatever the answer above.
    const QString imageFailure = TicketFormImageFailure(folder);
    if (!imageFailure.isEmpty()) {
        failure = imageFailure;
    }
    if (!failure.isEmpty()) {
        warn(kTicketFormTitle, failure);
        return;
    }
    TicketTemplateTexts texts;
    if (!fieldTexts(kTicketFormTitle, texts)) {
        return;
    }
    Procedure procedure(ScreenLocation(QStringLiteral("frmOR_TicketForm.FormTicketForm_AddNew")) +
                        QStringLiteral("NoTicketForm　　：") + number);
    // The issuer details are read for the contract in the field, and a failed read ends here
    // before anything is written.
    if (procedure.step([&] { ReadContractIssuer(db(), txtNoContract_->text(), texts); }) !=
        StepOutcome::Done) {
        return;
    }
    QString path;
    SetBusy(this, true);
    const StepOutcome written = procedure.step([&] {
        // The generator returns the path of what it wrote; only a Done step opens it.
        path = CreateTicketFormDocument(db(), number, texts, FrontImagePath(folder),
                                        BackImagePath(folder), folder, PrintOffsets());
    });
    if (written == StepOutcome::Done) {
        AppDialogs().openFile(path);
    }
    // The busy state is cleared after the document has been opened.
    SetBusy(this, false);
}

void frmOR_TicketForm::FormTicketForm_Open() {
    const QString number = fieldsKey();
    const QString folder = TicketFormFolder(settings_);
    const QString fileName = TicketFormFileName(number);
    // Same check as the template's open: no number or no file gives the missing-file message.
    if (number.isEmpty() || !QFileInfo::exists(folder + fileName)) {
        warn(kTicketFormOpenTitle, TicketFormMissingMessage(folder, fileName));
        return;
    }
    SetBusy(this, true);
    AppDialogs().openFile(folder + fileName);
    SetBusy(this, false);
}

void frmOR_TicketForm::warn(const QString& title, const QString& text, QWidget* focus) {
    // A refusal without a title is the add refusal's plain message.
    AppDialogs().message(title.isEmpty() ? Dialogs::Icon::None : Dialogs::Icon::Warning, title,
                         text);
    // A line field gets the focus with its text selected; any other widget just takes the focus,
    // and a null focus moves nothing.
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        SetFocusTextBox(field, true);
    } else if (focus != nullptr) {
        SetFocusControl(focus);
    }
}

}  // namespace quorvane
