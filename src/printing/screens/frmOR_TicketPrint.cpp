/*
 * Lets the user print and nullify runs of vouchers for one sample (票樣), and shows that sample's
 * print records and counters. The user picks a sample number, types a first serial and a count,
 * and 印票 validates the range and hands a TicketPrintJob to TicketPrintRun, with a sink from the
 * factory and the screen itself. While the run lasts, wait_ points at the wait box, and
 * TicketSaved reloads the grid at most twice a second. The screen's shared state is
 * currentSample_, contract_ and faceValue_ for the sample, groups_ (read by reference by the
 * grid's delegate), and printedOnDisplay_, which modeChanged uses to enable the keys that act on
 * printed vouchers. RecordForm drives loading and modes through the overrides, and writeRecord
 * saves nothing.
 */
#include "printing/screens/frmOR_TicketPrint.h"

#include "core/CurrentUser.h"
#include "core/DocumentFolders.h"
#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "core/HostInfo.h"
#include "db/BusinessLookups.h"
#include "db/FieldKind.h"
#include "documents/rules/TicketTemplates.h"
#include "documents/rules/VoucherRenderer.h"
#include "printing/rules/PrinterAccess.h"
#include "printing/rules/SpoolFollowUp.h"
#include "printing/rules/TicketNullify.h"
#include "printing/screens/PrinterTestMessage.h"
#include "quota/rules/QuotaRules.h"
#include "ui/Dialogs.h"
#include "ui/FieldKinds.h"
#include "ui/FormWidgets.h"
#include "ui/ReportGrid.h"
#include "ui/ScreenNames.h"
#include "ui/ScreenRegistry.h"
#include "ui/Twips.h"
#include "ui/frmAP_ModWait.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quorvane {

namespace {

const QString kTitle = QStringLiteral("C3-票卷列印作業");
const QString kPrintJobCheckTitle = QStringLiteral("列印追蹤");
// Indexes into GridColumns: 1 is 禮卷序號, 3 is 有效 and 8 is the hidden NoTicketForm column. Reordering
// GridColumns means moving these too.
constexpr int kSerialColumn = 1;
constexpr int kActiveColumn = 3;
constexpr int kSampleColumn = 8;
// The bottom margin placeBody leaves under the body. 60 twips is a twenty-fourth of an inch.
constexpr int kMarginTwips = 60;
// The serial cell's colour of each shading group, in turn: white, light yellow, light green,
// light cyan, light red.
const QColor kGroupColours[] = {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xC0),
                                QColor(0xC0, 0xFF, 0xC0), QColor(0xC0, 0xFF, 0xFF),
                                QColor(0xFF, 0xC0, 0xC0)};
// Grey used for both normal and highlighted text, so a nullified row stays grey even when
// selected.
const QColor kNullifiedText(0x80, 0x80, 0x80);

// Numeric fields pass right = true. maxLength caps what can be typed, for example 10 digits for
// the first serial and 4 for the count.
QLineEdit* TextField(QWidget* parent, const QString& name, int maxLength, bool right) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    if (right) {
        field->setAlignment(Qt::AlignRight);
    }
    return field;
}

// Nine columns, in the same order as the cells loadTicketGrid appends for each row. The column
// constants above index into this list.
QVector<ReportColumn> GridColumns() {
    return {
        {QStringLiteral("項次"), CellType::Integer, Qt::AlignRight, SortKind::Numeric, {}, 500},
        {QStringLiteral("禮卷序號"), CellType::Integer, Qt::AlignRight, SortKind::Numeric,
         QStringLiteral("0000000000"), 1400},
        {QStringLiteral("識別碼"), CellType::Integer, Qt::AlignRight, SortKind::Numeric,
         QStringLiteral("0000000000000"), 1600},
        {QStringLiteral("有效"), CellType::Integer, Qt::AlignCenter, SortKind::Numeric, {}, 550},
        {QStringLiteral("列印人員"), CellType::Text, Qt::AlignLeft, SortKind::Generic, {}, 1000},
        {QStringLiteral("列印時間"), CellType::Time, Qt::AlignLeft, SortKind::Generic, {}, 1900},
        {QStringLiteral("作廢人員"), CellType::Text, Qt::AlignLeft, SortKind::Generic, {}, 1000},
        {QStringLiteral("作廢時間"), CellType::Time, Qt::AlignLeft, SortKind::Generic, {}, 1900},
        {QStringLiteral("NoTicketForm"), CellType::Text, Qt::AlignLeft, SortKind::Generic, {}, 0},
    };
}

// A print or nullify time that is not set becomes an empty QVariant rather than an invalid
// QDateTime.
QVariant TimeCell(const QDateTime& time) {
    return time.isValid() ? QVariant(time) : QVariant();
}

// RunMessage::Icon::None, and any value the switch does not list, falls through to
// Dialogs::Icon::None.
Dialogs::Icon DialogIcon(RunMessage::Icon icon) {
    switch (icon) {
        case RunMessage::Icon::Information:
            return Dialogs::Icon::Information;
        case RunMessage::Icon::Warning:
            return Dialogs::Icon::Warning;
        case RunMessage::Icon::Critical:
            return Dialogs::Icon::Critical;
        case RunMessage::Icon::None:
            break;
    }
    return Dialogs::Icon::None;
}

// Shades the grid: the serial cell by its run's group, and a nullified voucher's whole row
// grey, bold and italic.
class TicketShading : public QStyledItemDelegate {
public:
    // Holds the form's groups_ hash by reference, so the hash must outlive the delegate. Clears
    // and refills of it are seen at the next paint without replacing the delegate.
    TicketShading(const QHash<qint64, int>& groups, QObject* parent)
        : QStyledItemDelegate(parent), groups_(groups) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* model = qobject_cast<const ReportGridModel*>(index.model());
        if (model == nullptr) {
            return;
        }
        // Only the serial cell gets the group colour. A serial missing from the hash reads as
        // group 0 (white), and group 7 gives 7 % 5 = 2 (light green).
        if (index.column() == kSerialColumn) {
            const qint64 serial = model->value(index.row(), kSerialColumn).toLongLong();
            option->backgroundBrush = kGroupColours[groups_.value(serial) % 5];
        }
        // An empty 有效 cell is not treated as nullified; only a stored 0 is. The bold, italic and
        // grey style applies to every column of the row.
        const QVariant active = model->value(index.row(), kActiveColumn);
        if (active.isValid() && active.toLongLong() == 0) {
            option->font.setBold(true);
            option->font.setItalic(true);
            option->palette.setColor(QPalette::Text, kNullifiedText);
            option->palette.setColor(QPalette::HighlightedText, kNullifiedText);
        }
    }

private:
    const QHash<qint64, int>& groups_;
};

// Runs a key press of one widget through a function first; true from it swallows the key.
class KeyHook : public QObject {
public:
    // Parented to the watched widget, so the hook is deleted with it and needs no owner of its
    // own.
    KeyHook(QWidget* widget, std::function<bool(int key)> hook)
        : QObject(widget), hook_(std::move(hook)) {
        widget->installEventFilter(this);
    }

protected:
    // Only key presses reach the hook. Other events, and keys the hook declines, go on to the
    // widget as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && hook_(static_cast<QKeyEvent*>(event)->key())) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int key)> hook_;
};

}  // namespace

// sinks_ is a factory called once per print run. prints_ gives the sample, row and counter lookups
// used below.
frmOR_TicketPrint::frmOR_TicketPrint(Database& db, const SettingsStore& settings,
                                     VoucherSinkFactory sinks, QWidget* parent)
    : RecordForm(db, {kTitle, QStringLiteral("主瀏覽窗格")},
                 {{QStringLiteral("AddNew"), QStringLiteral("新增"), QStringLiteral("新增")},
                  {QStringLiteral("Edit"), QStringLiteral("修改"), QStringLiteral("修改")},
                  {QStringLiteral("Nullify"), QStringLiteral("作廢"), QStringLiteral("作廢")},
                  {QStringLiteral("Cancel"), QStringLiteral("取消"), QStringLiteral("取消")},
                  {QStringLiteral("PrintTicket"), QStringLiteral("印票"), {}},
                  {QStringLiteral("TestWord"), QStringLiteral("測試範本"), {}},
                  {QStringLiteral("TestPrinter"), QStringLiteral("測印表機"), {}},
                  {QStringLiteral("PrintJobCheck"), QStringLiteral("列印追蹤"), {}},
                  {QStringLiteral("Export"), QStringLiteral("匯出"), {}},
                  {QStringLiteral("Import"), QStringLiteral("匯入"), {}},
                  {QStringLiteral("Customer"), QStringLiteral("發行業者"), {}},
                  {QStringLiteral("AccountOpen"), QStringLiteral("檢視額度"), {}},
                  {QStringLiteral("TicketTemplate"), QStringLiteral("開啟範本"), {}},
                  {QStringLiteral("TicketForm"), QStringLiteral("開啟票樣"), {}},
                  {QStringLiteral("Find"), QStringLiteral("尋找"), {}},
                  {QStringLiteral("Print"), QStringLiteral("列印"), {}},
                  {QStringLiteral("Quit"), QStringLiteral("離開"), QStringLiteral("離開")}},
                 parent),
      settings_(settings),
      sinks_(std::move(sinks)),
      prints_(db) {
    setObjectName(QStringLiteral("frmOR_TicketPrint"));
    // buildFields creates every field pointer the overrides dereference, so it runs before
    // formLoad.
    buildFields();
    // The Delete key in the list nullifies, as 作廢 does.
    new KeyHook(lstMain(), [this](int key) {
        // While editing, Delete is passed on to the list unchanged.
        if (key != Qt::Key_Delete || isEditing()) {
            return false;
        }
        // While browsing, Delete is always swallowed, even when 作廢 is disabled and nothing
        // happens.
        if (toolbarAction(QStringLiteral("Nullify"))->isEnabled()) {
            toolbarKey(QStringLiteral("Nullify"));
        }
        return true;
    });
    formLoad();
}

frmOR_TicketPrint::~frmOR_TicketPrint() = default;

void frmOR_TicketPrint::buildFields() {
    // The frames sit in a body of their own over the base's field frame, so that the range
    // frame and the grid stay usable while browsing (the base disables its frame then).
    dataFrame()->hide();
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("ssfData"));
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* frames = new QHBoxLayout;
    frames->setSpacing(6);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;

    ssfTicketForm_ = new QGroupBox(QStringLiteral("票樣編號"), body_);
    ssfTicketForm_->setObjectName(QStringLiteral("ssfTicketForm"));
    auto* sample = new QGridLayout(ssfTicketForm_);
    txtNoTicketForm_ = TextField(ssfTicketForm_, QStringLiteral("txtNoTicketForm"), 19, false);
    // The dark red is set in the Active, Inactive and Disabled groups, so the number keeps its
    // colour while its frame is disabled in browse mode.
    QPalette darkRed = txtNoTicketForm_->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        darkRed.setColor(group, QPalette::Text, QColor(0x80, 0, 0));
    }
    txtNoTicketForm_->setPalette(darkRed);
    cmdSelectNoTicketForm_ =
        MakeChooserButton(ssfTicketForm_, QStringLiteral("cmdSelectNoTicketForm"));
    sspNameTicket_ = MakePanel(ssfTicketForm_, QStringLiteral("sspNameTicket"));
    auto* number = new QHBoxLayout;
    number->setSpacing(2);
    number->addWidget(txtNoTicketForm_, 1);
    number->addWidget(cmdSelectNoTicketForm_);
    sample->addWidget(new QLabel(QStringLiteral("票樣編號"), ssfTicketForm_), 0, 0);
    sample->addLayout(number, 0, 1);
    sample->addWidget(sspNameTicket_, 1, 0, 1, 2);
    left->addWidget(ssfTicketForm_);

    ssfNoTicketRange_ = new QGroupBox(QStringLiteral("票卷作業"), body_);
    ssfNoTicketRange_->setObjectName(QStringLiteral("ssfNoTicketRange"));
    auto* range = new QGridLayout(ssfNoTicketRange_);
    txtNoTicketBeginning_ =
        TextField(ssfNoTicketRange_, QStringLiteral("txtNoTicketBeginning"), 10, true);
    txtCountTicket_ = TextField(ssfNoTicketRange_, QStringLiteral("txtCountTicket"), 4, true);
    sspNoTicketEnd_ =
        MakePanel(ssfNoTicketRange_, QStringLiteral("sspNoTicketEnd"), {}, Qt::AlignRight);
    range->addWidget(new QLabel(QStringLiteral("序號(首)"), ssfNoTicketRange_), 0, 0);
    range->addWidget(txtNoTicketBeginning_, 0, 1);
    range->addWidget(new QLabel(QStringLiteral("連續張數"), ssfNoTicketRange_), 0, 2);
    range->addWidget(txtCountTicket_, 0, 3);
    range->addWidget(new QLabel(QStringLiteral("序號(尾)"), ssfNoTicketRange_), 1, 0);
    range->addWidget(sspNoTicketEnd_, 1, 1);
    left->addWidget(ssfNoTicketRange_);

    // Each row string is "caption|objectName". For "列印成功|sspCountTicketPrint", the label reads
    // 列印成功 and the panel is named sspCountTicketPrint. The panel pointer is written back through
    // the QLabel** so the form's member is set.
    const auto counterFrame = [this](const QString& caption, const QString& name,
                                     const QList<std::pair<QString, QLabel**>>& rows,
                                     const QString& unit) {
        auto* frame = new QGroupBox(caption, body_);
        frame->setObjectName(name);
        auto* grid = new QGridLayout(frame);
        grid->setVerticalSpacing(2);
        int row = 0;
        for (const auto& [label, panel] : rows) {
            *panel = MakePanel(frame, label.section(QLatin1Char('|'), 1), {}, Qt::AlignRight);
            grid->addWidget(new QLabel(label.section(QLatin1Char('|'), 0, 0), frame), row, 0);
            grid->addWidget(*panel, row, 1);
            grid->addWidget(new QLabel(unit, frame), row, 2);
            ++row;
        }
        // Only the panel column stretches, so captions and unit labels keep their natural width.
        grid->setColumnStretch(1, 1);
        return frame;
    };
    right->addWidget(
        counterFrame(QStringLiteral("本票樣列印作業統計"), QStringLiteral("SSFrame1"),
                     {{QStringLiteral("列印成功|sspCountTicketPrint"), &sspCountTicketPrint_},
                      {QStringLiteral("已作廢|sspCountTicketNullify"), &sspCountTicketNullify_},
                      {QStringLiteral("共計|sspCountTicketTotal"), &sspCountTicketTotal_}},
                     QStringLiteral("張")));
    right->addWidget(
        counterFrame(QStringLiteral("發行業者額度統計"), QStringLiteral("SSFrame2"),
                     {{QStringLiteral("目前額度|sspAccountApprove"), &sspAccountApprove_},
                      {QStringLiteral("使用額度|sspAccountPrinted"), &sspAccountPrinted_},
                      {QStringLiteral("剩餘額度|sspAccountRemain"), &sspAccountRemain_}},
                     QStringLiteral("元")));
    left->addStretch();
    // The left frames get three parts of the width and the counter frames two.
    frames->addLayout(left, 3);
    frames->addLayout(right, 2);
    layout->addLayout(frames);

    flxTicket_ = new ReportGrid(body_);
    flxTicket_->setObjectName(QStringLiteral("flxTicket"));
    flxTicket_->setSelectionBehavior(QAbstractItemView::SelectRows);
    flxTicket_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // The delegate shares groups_, which loadTicketGrid refills together with each new table.
    flxTicket_->setItemDelegate(new TicketShading(groups_, flxTicket_));
    layout->addWidget(flxTicket_, 1);
    connect(flxTicket_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { gridSelectionChanged(); });

    // Any label with a Panel frame is given a line edit's height, so panel rows line up with
    // text-field rows.
    const int rowHeight = txtNoTicketBeginning_->sizeHint().height();
    for (QLabel* label : body_->findChildren<QLabel*>()) {
        if (label->frameShape() == QFrame::Panel) {
            label->setMinimumHeight(rowHeight);
        }
    }

    FieldKindFilter::Attach(txtNoTicketForm_, FieldKind::SampleNumber);
    FieldKindFilter::Attach(txtNoTicketBeginning_, FieldKind::SignedDecimal,
                            {nullptr, txtCountTicket_});
    FieldKindFilter::Attach(txtCountTicket_, FieldKind::SignedWhole,
                            {txtNoTicketBeginning_, nullptr});
    // Enter in 票樣編號 opens the picker, as the button does.
    new KeyHook(txtNoTicketForm_, [this](int key) {
        // Only Return and Enter are swallowed; other keys reach the field.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) {
            return false;
        }
        selectNoTicketForm();
        return true;
    });

    // Fires on every keystroke. sampleChanged acts only once the text names an existing sample.
    connect(txtNoTicketForm_, &QLineEdit::textChanged, this, [this] { sampleChanged(); });
    // The end serial is recomputed from the raw texts whenever either the first serial or the
    // count changes.
    connect(txtNoTicketBeginning_, &QLineEdit::textChanged, this, [this] { updateNoTicketEnd(); });
    connect(txtCountTicket_, &QLineEdit::textChanged, this, [this] { updateNoTicketEnd(); });
    connect(cmdSelectNoTicketForm_, &QPushButton::clicked, this, [this] { selectNoTicketForm(); });
    // Places the body once now; resizeEvent keeps it in place afterwards.
    placeBody();
}

QString frmOR_TicketPrint::tableName() const {
    return QStringLiteral("OR_TicketPrint");
}

QString frmOR_TicketPrint::keyColumn() const {
    return QStringLiteral("NoTicketForm");
}

Statement frmOR_TicketPrint::listQuery() const {
    return TicketPrints::ListQuery();
}

QString frmOR_TicketPrint::fieldsKey() const {
    return currentSample_;
}

// Example: with currentSample_ "A001" and 12 records, the title reads the design title, "：A001",
// the mode banner, then "／共12筆票卷紀錄". recordCount_ keeps its last non-empty value, because
// loadTicketGrid does not reset it for an empty sample.
QString frmOR_TicketPrint::titleText() const {
    return designTitle() + QStringLiteral("：") + currentSample_ + modeBanner() +
           QStringLiteral("／共") + QString::number(recordCount_) + QStringLiteral("筆票卷紀錄");
}

void frmOR_TicketPrint::loadRecord(const QString& key) {
    // FormLoadRecord: the sample becomes current and its number goes into 票樣編號, whose
    // change rule shows its name; then its grid and counters.
    currentSample_ = key.trimmed();
    txtNoTicketForm_->setText(currentSample_);
    // A sample that is not found leaves an empty contract and a face value of 0.
    const std::optional<TicketPrintSample> sample = prints_.sample(currentSample_);
    contract_ = sample ? sample->noContract : QString();
    faceValue_ = sample ? sample->amountTicket : 0;
    loadTicketGrid(currentSample_);
    // printedOnDisplay_ was just set by loadTicketGrid from whether any rows came back.
    if (!printedOnDisplay_) {
        // A sample without print records (shown from another screen) is not put on display:
        // the fields are emptied and the keys that act on printed vouchers stay off.
        clearScreen();
    }
    // Runs after any clearScreen, which empties the counter panels, so the counters are filled
    // again in either case.
    refreshPrintCounters(currentSample_);
}

// Blocking txtNoTicketForm_'s signals keeps the clear from running sampleChanged. Clearing the
// range fields does recompute the end serial, but sspNoTicketEnd_ is cleared after them, so it
// ends up empty.
void frmOR_TicketPrint::clearScreen() {
    const QSignalBlocker quiet(txtNoTicketForm_);
    txtNoTicketForm_->clear();
    sspNameTicket_->clear();
    txtNoTicketBeginning_->clear();
    txtCountTicket_->clear();
    sspNoTicketEnd_->clear();
    for (QLabel* panel : {sspCountTicketPrint_, sspCountTicketNullify_, sspCountTicketTotal_,
                          sspAccountApprove_, sspAccountPrinted_, sspAccountRemain_}) {
        panel->clear();
    }
    groups_.clear();
    printedOnDisplay_ = false;
    // An empty table with headers only. The sample column is hidden again after each new table, as
    // loadTicketGrid also does.
    flxTicket_->setTable(ReportTable(GridColumns()));
    flxTicket_->setColumnHidden(kSampleColumn, true);
}

// Unlike clearScreen, this also forgets the current sample, its contract and its face value.
void frmOR_TicketPrint::clearRecord() {
    currentSample_.clear();
    contract_.clear();
    faceValue_ = 0;
    clearScreen();
}

void frmOR_TicketPrint::sampleChanged() {
    // Any text that is an existing sample number is looked up; other texts change nothing.
    const QString text = txtNoTicketForm_->text();
    if (!IsKeyExists(db(), text, FieldKind::SampleNumber)) {
        return;
    }
    const std::optional<TicketPrintSample> sample = prints_.sample(text);
    if (!sample) {
        return;
    }
    currentSample_ = sample->noTicketForm;
    sspNameTicket_->setText(sample->nameTicket);
    contract_ = sample->noContract;
    faceValue_ = sample->amountTicket;
    refreshPrintCounters(currentSample_);
    updateTitle();
}

void frmOR_TicketPrint::selectNoTicketForm() {
    // If the picker step fails or nothing is chosen, the field is left as it was.
    Selection request;
    request.title = TicketPrints::PickerTitle();
    request.SelectCommandText = TicketPrints::PickerQuery();
    SelectionResult picked;
    Procedure procedure(ScreenLocation(QStringLiteral("cmdSelectNoTicketForm_Click")));
    if (procedure.step([&] { picked = AppDialogs().selectItem(this, db(), request); }) !=
            StepOutcome::Done ||
        picked.SelectedCount <= 0) {
        return;
    }
    // Only the first chosen value is used. Setting the text runs sampleChanged, and focus moves to
    // the first serial only if that step succeeded.
    const QString chosen = picked.SelectedValue.at(0);
    if (procedure.step([&] { txtNoTicketForm_->setText(chosen); }) == StepOutcome::Done) {
        SetFocusTextBox(txtNoTicketBeginning_, true);
    }
}

// Rebuilds groups_ together with the table, so each row's serial maps to its run's group. A serial
// that appears twice keeps the group of its last row.
void frmOR_TicketPrint::loadTicketGrid(const QString& sample) {
    const QVector<TicketPrintRow> rows = prints_.rows(sample);
    ReportTable table(GridColumns());
    groups_.clear();
    for (const TicketPrintRow& row : rows) {
        // The cell order must match GridColumns. 有效 is stored as 1 or 0, which TicketShading
        // compares with 0.
        table.appendRow({row.noItem, row.noTicket, row.noTicketCheck, row.active ? 1 : 0,
                         row.idUserPrint, TimeCell(row.timePrint), row.idUserNullify,
                         TimeCell(row.timeNullify), row.noTicketForm});
        groups_.insert(row.noTicket, row.group);
    }
    table.compact();
    flxTicket_->setTable(std::move(table));
    flxTicket_->setColumnHidden(kSampleColumn, true);
    // An empty result turns printedOnDisplay_ off and leaves recordCount_ at its previous value.
    printedOnDisplay_ = !rows.isEmpty();
    if (!rows.isEmpty()) {
        recordCount_ = static_cast<int>(rows.size());
    }
    // With more than five rows, the grid scrolls to its last row.
    if (rows.size() > 5) {
        flxTicket_->scrollToBottom();
    }
}

// All six panels come from a single counters lookup for the sample.
void frmOR_TicketPrint::refreshPrintCounters(const QString& sample) {
    const TicketPrintCounters counters = prints_.counters(sample);
    sspCountTicketPrint_->setText(FormatAmount(counters.printed));
    sspCountTicketNullify_->setText(FormatAmount(counters.nullified));
    sspCountTicketTotal_->setText(FormatAmount(counters.total));
    sspAccountApprove_->setText(FormatAmount(counters.amountApprove));
    sspAccountPrinted_->setText(FormatAmount(counters.amountTicketPrint));
    sspAccountRemain_->setText(FormatAmount(counters.amountRemain));
}

void frmOR_TicketPrint::updateNoTicketEnd() {
    sspNoTicketEnd_->setText(
        TicketPrints::NoTicketEnd(txtNoTicketBeginning_->text(), txtCountTicket_->text()));
}

// Ignored while editing, so clicking the grid cannot overwrite a range being typed for printing.
void frmOR_TicketPrint::gridSelectionChanged() {
    if (isEditing()) {
        return;
    }
    // selectedIndexes holds every cell of the selected rows, so the loop only collects the top and
    // bottom row numbers.
    const QModelIndexList rows = flxTicket_->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) {
        return;
    }
    int top = rows.first().row();
    int bottom = top;
    for (const QModelIndex& index : rows) {
        top = qMin(top, index.row());
        bottom = qMax(bottom, index.row());
    }
    // The smaller serial of the selection's two ends, and the number of rows selected.
    const ReportGridModel* model = flxTicket_->gridModel();
    // Example: a selection from row 4 (serial 1000107) down to row 6 (serial 1000105) gives a
    // first serial of 1000105 and a count of 3. Taking qMin makes the result the same whichever
    // way the grid is sorted.
    const qint64 first = qMin(model->value(top, kSerialColumn).toLongLong(),
                              model->value(bottom, kSerialColumn).toLongLong());
    txtNoTicketBeginning_->setText(QString::number(first));
    txtCountTicket_->setText(QString::number(bottom - top + 1));
}

// clearRecord drops any sample on display and recordCount_ is zeroed, so the title starts at 共0筆.
// If the default serial step fails, the field stays blank, but focus still goes to 票樣編號.
void frmOR_TicketPrint::beginAdd() {
    clearRecord();
    recordCount_ = 0;
    Procedure procedure(ScreenLocation(QStringLiteral("subFormAddNew")));
    static_cast<void>(procedure.step(
        [&] { txtNoTicketBeginning_->setText(QString::number(prints_.defaultFirstSerial())); }));
    SetFocusTextBox(txtNoTicketForm_, true);
}

// Keeps the current sample and only resets the first serial to the default suggested by prints_.
void frmOR_TicketPrint::beginEdit() {
    Procedure procedure(ScreenLocation(QStringLiteral("Edit")));
    static_cast<void>(procedure.step(
        [&] { txtNoTicketBeginning_->setText(QString::number(prints_.defaultFirstSerial())); }));
    SetFocusTextBox(txtNoTicketBeginning_, true);
}

void frmOR_TicketPrint::modeChanged(bool editing) {
    // Leaving an edit empties the range fields. If the list now has no rows, the leftover sample
    // is cleared as well.
    if (!editing) {
        txtNoTicketBeginning_->clear();
        txtCountTicket_->clear();
        if (lstMain()->model()->rowCount() == 0) {
            // Browsing with no sample to show (an add cancelled while nothing is printed).
            clearRecord();
        }
    }
    for (const QString& key : {QStringLiteral("Customer"), QStringLiteral("AccountOpen"),
                               QStringLiteral("TicketTemplate")}) {
        toolbarAction(key)->setEnabled(!editing);
    }
    for (const QString& key : {QStringLiteral("Edit"), QStringLiteral("Nullify"),
                               QStringLiteral("TicketForm"), QStringLiteral("PrintJobCheck")}) {
        // These keys also need printed vouchers on display, as set by the last loadTicketGrid.
        toolbarAction(key)->setEnabled(!editing && printedOnDisplay_);
    }
    toolbarAction(QStringLiteral("PrintTicket"))->setEnabled(editing);
    ssfTicketForm_->setEnabled(editing);
    // The sample number can be changed only while adding; editing keeps the sample on display.
    txtNoTicketForm_->setEnabled(isAdding());
    cmdSelectNoTicketForm_->setEnabled(isAdding());
}

bool frmOR_TicketPrint::checkRecord() {
    return ValidatePrintRange();
}

std::optional<QString> frmOR_TicketPrint::writeRecord() {
    // The screen saves nothing itself: its records are written by the print run.
    return std::nullopt;
}

QString frmOR_TicketPrint::deleteDescription() const {
    return QStringLiteral("票樣編號：") + currentSample_;
}

QString frmOR_TicketPrint::showRecordTitle() const {
    return QStringLiteral("載入票樣列印資料");
}

// Keeps only the pass or fail result; checkedRange has already shown any warning.
bool frmOR_TicketPrint::ValidatePrintRange() {
    return checkedRange().has_value();
}

// A step that throws returns nullopt and leaves the report to the Procedure. A range that fails
// the check warns, with focus on the field it names, or on no field.
std::optional<PrintRangeCheck> frmOR_TicketPrint::checkedRange() {
    PrintRangeCheck check;
    Procedure procedure(ScreenLocation(QStringLiteral("ValidatePrintRange")));
    if (procedure.step([&] {
            check = prints_.validatePrintRange(
                {txtNoTicketForm_->text(), txtNoTicketBeginning_->text(), txtCountTicket_->text()});
        }) != StepOutcome::Done) {
        return std::nullopt;
    }
    if (!check.passed) {
        QWidget* focus = check.field == PrintRangeField::First   ? txtNoTicketBeginning_
                         : check.field == PrintRangeField::Count ? txtCountTicket_
                                                                 : nullptr;
        warn(kPrintRangeTitle, check.message, focus);
        return std::nullopt;
    }
    return check;
}

void frmOR_TicketPrint::subFormPrintTicket() {
    // Printing works only in add or edit mode, where the range fields are live.
    if (!isEditing()) {
        return;
    }
    const std::optional<PrintRangeCheck> checked = checkedRange();
    if (!checked) {
        return;
    }
    const PrintRangeCheck& range = *checked;
    TicketPrintJob job;
    // The sample, first serial and last serial come from the validated check, not from the raw
    // texts.
    job.sample = range.sample.noTicketForm;
    job.firstSerial = range.first;
    job.lastSerial = range.last;
    job.printerName = VoucherPrinterName();
    job.templatePath =
        TicketTemplateFolder(settings_) + TicketTemplateFileName(range.sample.noTicketForm);
    job.idUser = CurrentUser().IdUser;
    job.workstationName = GetComputerNameText();
    job.workstationIP = GetLocalIP();
    job.userNameOS = GetUserNameOS();

    // The sink checks its printer before anything is written: a printer not set, missing or
    // stopped is a warning saying what to do, and the screen stays in its mode with the range
    // as typed.
    std::unique_ptr<VoucherSink> sink;
    // The sink is made fresh for each run. A Failure thrown by the factory itself is caught here
    // too, leaving the screen in its mode.
    try {
        sink = sinks_();
        sink->begin();
    } catch (const Failure& refusal) {
        warn(kPrintRangeTitle, refusal.description());
        return;
    }
    Procedure procedure(ScreenLocation(QStringLiteral("subFormPrintTicket")));
    TicketPrintOutcome outcome;
    {
        // wait_ points at this wait box only inside this scope and is reset before the box is
        // destroyed. Zeroing gridShownAt_ makes the run's first TicketSaved reload the grid at
        // once.
        frmAP_ModWait wait(this);
        wait_ = &wait;
        gridShownAt_ = 0;
        wait.show();
        TicketPrintRun run(db(), *sink, *this);
        outcome = run.run(job);
        // The spooler jobs of the printed vouchers are followed to their end; those that did
        // not complete are named in the closing box.
        std::vector<UncompletedJob> uncompleted;
        // If following the jobs fails, the closing text stays as the run produced it and no job
        // ends are recorded.
        if (procedure.step([&] { uncompleted = FollowPrintJobs(outcome.printed); }) ==
            StepOutcome::Done) {
            outcome.closing.text += UncompletedJobsText(uncompleted);
            // Each voucher keeps the end its job came to, for the print-task report.
            static_cast<void>(
                procedure.step([&] { RecordPrintJobEnds(db(), outcome.printed, uncompleted); }));
        }
        wait_ = nullptr;
    }
    // Browse mode with the printed sample on display, in a list that now holds it, before the
    // run's boxes: the grid and counters behind the closing box show every voucher it names.
    subFormCancel();
    subFormListRefresh();
    subFormShowRecord(job.sample);
    // The run's own messages come first, and the closing box is shown last.
    for (const RunMessage& message : outcome.messages) {
        AppDialogs().message(DialogIcon(message.icon), message.title, message.text);
    }
    AppDialogs().message(DialogIcon(outcome.closing.icon), outcome.closing.title,
                         outcome.closing.text);
}

// Does nothing outside a print run, when wait_ is null.
void frmOR_TicketPrint::RefreshStatus(const QString& text) {
    if (wait_ != nullptr) {
        wait_->RefreshStatus(text);
    }
}

// Reports no cancel outside a print run, or when the wait box says so.
bool frmOR_TicketPrint::CancelJob() {
    return wait_ != nullptr && wait_->Cancel();
}

void frmOR_TicketPrint::TicketSaved(qint64 serial) {
    // The grid follows the run at most twice a second: a reload reads the whole sample.
    (void)serial;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Example: a save 200 ms after the last reload is skipped. Vouchers saved in the run's last
    // half second may miss the live grid, but subFormShowRecord reloads everything after the run.
    if (now - gridShownAt_ < 500) {
        return;
    }
    gridShownAt_ = now;
    loadTicketGrid(currentSample_);
    refreshPrintCounters(currentSample_);
    updateTitle();
}

bool frmOR_TicketPrint::GenerateTemplate(const QString& sample, const QString& templatePath) {
    ScreenRegistry* screens = AppScreens();
    // Opens the ticket-form screen and calls FormTicketTemplate_AddNew by name with the sample and
    // false. invokeMethod returns false if no such invokable method with that signature exists,
    // and that is treated as failure.
    QWidget* samples = screens != nullptr ? screens->openScreen(screen::TicketForms) : nullptr;
    bool made = false;
    if (samples == nullptr ||
        !QMetaObject::invokeMethod(samples, "FormTicketTemplate_AddNew", Q_RETURN_ARG(bool, made),
                                   Q_ARG(QString, sample), Q_ARG(bool, false))) {
        return false;
    }
    BringScreenForward(this);
    // Reports success only if the call said it made a template and the file now exists at
    // templatePath.
    return made && QFileInfo::exists(templatePath);
}

void frmOR_TicketPrint::TestWordTemplate() {
    const QString sample = currentSample_;
    const QString path = TicketTemplateFolder(settings_) + TicketTemplateFileName(sample);
    // An empty sample, or no file at the expected path, gives a warning that shows the path
    // instead of a preview.
    if (sample.isEmpty() || !QFileInfo::exists(path)) {
        AppDialogs().message(
            Dialogs::Icon::Warning, QStringLiteral("測試範本"),
            QStringLiteral("找不到票卷列印範本檔") + QStringLiteral("\r\n\r\n") + path);
        return;
    }
    // The renderer is held by a shared_ptr captured in the paint function, so it lives as long as
    // the preview keeps that function. The single page uses the renderer's page size with no
    // margins.
    auto renderer = std::make_shared<VoucherRenderer>(path);
    PreviewPages pages;
    pages.title = QStringLiteral("測試範本：") + sample;
    pages.count = 1;
    pages.layout = QPageLayout(QPageSize(QSizeF(VoucherRenderer::kPageWidthMillimetres,
                                                VoucherRenderer::kPageHeightMillimetres),
                                         QPageSize::Millimeter),
                               QPageLayout::Portrait, QMarginsF());
    pages.paint = [renderer](QPainter& painter, int) { renderer->render(painter, 0); };
    AppDialogs().previewPages(this, pages);
}

void frmOR_TicketPrint::ShowUncompletedJobs() {
    // Only while browsing with printed vouchers on display, matching the enabled state of 列印追蹤.
    if (isEditing() || !printedOnDisplay_) {
        return;
    }
    const QString workstation = GetComputerNameText();
    std::vector<UncompletedJob> jobs;
    Procedure procedure(ScreenLocation(QStringLiteral("ShowUncompletedJobs")));
    // Only jobs from this workstation's name are searched, as the message text states.
    if (procedure.step([&] { jobs = UncompletedVoucherJobs(db(), currentSample_, workstation); }) !=
        StepOutcome::Done) {
        return;
    }
    const QString vouchers = QStringLiteral("票樣編號：[ ") + currentSample_ +
                             QStringLiteral(" ]在本工作站（") + workstation +
                             QStringLiteral("）列印的有效票卷");
    if (jobs.empty()) {
        AppDialogs().message(Dialogs::Icon::Information, kPrintJobCheckTitle,
                             vouchers + QStringLiteral("，列印佇列所記錄的列印工作均已完成"));
        return;
    }
    AppDialogs().message(Dialogs::Icon::Warning, kPrintJobCheckTitle,
                         vouchers + UncompletedJobsText(jobs));
}

void frmOR_TicketPrint::toolbarKey(const QString& key) {
    Procedure procedure(ScreenLocation(QStringLiteral("tlbMain.ButtonClick")));
    // Every key runs inside one Procedure step. Keys not listed here go to runToolbarCall.
    static_cast<void>(procedure.step([&] {
        if (key == QStringLiteral("PrintTicket")) {
            subFormPrintTicket();
        } else if (key == QStringLiteral("Nullify")) {
            subFormNullify();
        } else if (key == QStringLiteral("TestWord")) {
            TestWordTemplate();
        } else if (key == QStringLiteral("TestPrinter")) {
            ShowPrinterTest();
        } else if (key == QStringLiteral("PrintJobCheck")) {
            ShowUncompletedJobs();
        } else {
            runToolbarCall(key);
        }
    }));
}

void frmOR_TicketPrint::runToolbarCall(const QString& key) {
    // Calls to other screens are ignored while editing, and when there is no screen registry.
    if (isEditing()) {
        return;
    }
    ScreenRegistry* screens = AppScreens();
    if (screens == nullptr) {
        return;
    }
    if (key == QStringLiteral("Customer")) {
        // The other screens are reached by method name with the current contract or sample, which
        // clearRecord may have left empty.
        screens->call(screen::Issuers, "subFormShowRecord", contract_);
    } else if (key == QStringLiteral("AccountOpen")) {
        screens->call(screen::QuotaApplications, "subFormShowRecordByNoContract", contract_);
    } else if (key == QStringLiteral("TicketTemplate")) {
        screens->call(screen::TicketForms, "FormTicketTemplate_Open", currentSample_);
    } else if (key == QStringLiteral("TicketForm")) {
        // 開啟票樣 opens the sample only if its number still exists in the database.
        if (IsExistNoTicketForm(db(), currentSample_)) {
            screens->call(screen::TicketForms, "subFormShowRecord", currentSample_);
        }
    }
}

void frmOR_TicketPrint::subFormNullify() {
    if (isEditing()) {
        return;
    }
    Procedure procedure(ScreenLocation(QStringLiteral("subFormNullify")));
    NullifyRangeCheck check;
    // The check reads all four range texts, including the computed end serial shown in
    // sspNoTicketEnd_.
    if (procedure.step([&] {
            check =
                ValidateNullifyRange(db(), txtNoTicketForm_->text(), txtNoTicketBeginning_->text(),
                                     txtCountTicket_->text(), sspNoTicketEnd_->text());
        }) != StepOutcome::Done) {
        return;
    }
    if (!check.passed()) {
        // A check with no title of its own falls back to kNullifyCheckTitle.
        warn(check.title.isEmpty() ? kNullifyCheckTitle : check.title, check.message,
             check.field == NullifyField::First   ? txtNoTicketBeginning_
             : check.field == NullifyField::Count ? txtCountTicket_
                                                  : nullptr);
        return;
    }
    QString closing;
    if (AppDialogs().message(
            Dialogs::Icon::Question, kNullifyTitle, NullifyQuestionText(check.first, check.last),
            Dialogs::Buttons::OkCancel, Dialogs::Button::Cancel) != Dialogs::Button::Ok) {
        // Cancelling still shows a closing message and reloads the grid below.
        closing = NullifyCancelledText();
    } else {
        NullifyOutcome outcome;
        Procedure nullify(ScreenLocation(QStringLiteral("TicketsNullify")));
        if (nullify.step([&] {
                outcome = TicketNullifier(db()).TicketsNullify(currentSample_, check.first,
                                                               check.last, CurrentUser());
            }) != StepOutcome::Done) {
            // If the nullify step fails, or the nullifier refuses, the method returns without the
            // closing box or a reload.
            return;
        }
        if (!outcome.refusal.isEmpty()) {
            warn(kNullifyCheckTitle, outcome.refusal);
            return;
        }
        closing = NullifyClosingText(check.first, check.last, outcome.nullified);
    }
    AppDialogs().message(Dialogs::Icon::Information, kNullifyTitle, closing);
    // The grid, counters and title are reloaded so nullified rows turn grey and the counts move.
    static_cast<void>(procedure.step([&] {
        loadTicketGrid(currentSample_);
        refreshPrintCounters(currentSample_);
        updateTitle();
    }));
}

void frmOR_TicketPrint::warn(const QString& title, const QString& text, QWidget* focus) {
    AppDialogs().message(Dialogs::Icon::Warning, title, text);
    // Only a line edit takes focus; nullptr or any other widget leaves focus where it was.
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        SetFocusTextBox(field, true);
    }
}

void frmOR_TicketPrint::resizeEvent(QResizeEvent* event) {
    RecordForm::resizeEvent(event);
    placeBody();
}

void frmOR_TicketPrint::placeBody() {
    // body_ is null until buildFields creates it, so a resize before then does nothing.
    if (body_ == nullptr) {
        return;
    }
    // The body takes the base's field frame's place; the grid grows with the form's height.
    const QRect frame = dataFrame()->geometry();
    // The body starts at the base's field frame and reaches down to the form's height less the
    // margin, but never above the frame's own bottom.
    const int bottom = qMax(frame.bottom(), height() - TwipsToPixelsY(kMarginTwips, this));
    body_->setGeometry(QRect(frame.topLeft(), QPoint(frame.right(), bottom)));
}

}  // namespace quorvane
