/*
 * Builds the D3 voucher-print screen: a criteria frame of contract, serial range, print dates and
 * an include-nullified box, over a grid with one pinned totals row. A query first clears the grid
 * and total, then hands the fields to TicketPrintReport::FormQuery. A refusal is shown as a
 * warning and the named field gets the focus; otherwise the first rows appear at once and the rest
 * are read in parts while the screen is busy. The caption comes from the row count and face-value
 * total. Export builds its lines from the fields as they stand, and closing stores the contract
 * number in the settings.
 */
#include "reports/screens/frmRP_TicketPrint.h"

#include "core/FailureRouting.h"
#include "core/Settings.h"
#include "db/FieldKind.h"
#include "reports/screens/ContractCriterion.h"
#include "reports/screens/ReportExport.h"
#include "ui/Dialogs.h"
#include "ui/FieldKinds.h"
#include "ui/FormWidgets.h"
#include "ui/ReportGrid.h"
#include "ui/ScreenNames.h"
#include "ui/SetBusy.h"
#include "ui/Twips.h"
#include "ui/frmAP_ModCalendar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvane {

namespace {

// Rows read before the grid is first shown (more than a screen holds), then in each part while
// the rest are read.
constexpr int kFirstRows = 200;
// How many rows each readMore call asks for once the first screen is shown; before each part,
// pending non-input events run so the grid can repaint.
constexpr int kPartRows = 20000;

// The criteria frame above a grid 5242 twips high, as designed.
ReportForm::Design TicketPrintDesign() {
    // Only the title and grid height are set; the other Design fields keep their defaults.
    ReportForm::Design design;
    design.title = QStringLiteral("D3-票卷發行查詢報表");
    design.gridHeightTwips = 5242;
    return design;
}

// The width is measured on zeros: a maxLength of 10 gives the advance of twelve '0' characters,
// enough for a ten-character serial or a yyyy/MM/dd date.
QLineEdit* CriterionField(QWidget* parent, const QString& name, int maxLength) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    // As wide as its longest text, and a little more.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(maxLength + 2, u'0')));
    return field;
}

QLabel* Between(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("～"), parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

frmRP_TicketPrint::frmRP_TicketPrint(Database& db, const SettingsStore& settings, QWidget* parent)
    : ReportForm(TicketPrintDesign(), parent), db_(db), settings_(settings), report_(db) {
    setObjectName(screen::TicketPrintReport);
    buildCriteria();
    // The item number stays in view when the grid scrolls sideways.
    flxMain()->setFrozenColumns(1);
    contract_->field()->setText(settings_.GetRecentNoContractTicketPrint());
    prepareGrid();
    setFocusProxy(contract_->field());
}

frmRP_TicketPrint::~frmRP_TicketPrint() = default;

void frmRP_TicketPrint::buildCriteria() {
    QGroupBox* criteria = criteriaFrame();
    contract_ = new ContractCriterion(criteria, db_, 15);
    // Seventeen of the wide letter W, two more than the 15 given to ContractCriterion, like the
    // two spare characters CriterionField adds.
    contract_->field()->setFixedWidth(
        contract_->field()->fontMetrics().horizontalAdvance(QString(17, u'W')));
    txtNoTicketBeginning_ = CriterionField(criteria, QStringLiteral("txtNoTicketBeginning"), 10);
    txtNoTicketBeginning_->setAlignment(Qt::AlignRight);
    txtNoTicketEnd_ = CriterionField(criteria, QStringLiteral("txtNoTicketEnd"), 10);
    txtNoTicketEnd_->setAlignment(Qt::AlignRight);
    txtDate1_ = CriterionField(criteria, QStringLiteral("txtDate1"), 10);
    txtDate2_ = CriterionField(criteria, QStringLiteral("txtDate2"), 10);
    cmdSelectDateBeginning_ = MakeChooserButton(criteria, QStringLiteral("cmdSelectDateBeginning"));
    cmdSelectDateEnd_ = MakeChooserButton(criteria, QStringLiteral("cmdSelectDateEnd"));
    sscIncludeInActive_ = new QCheckBox(QStringLiteral("包含作廢票卷"), criteria);
    // Sets the box 240 twips further from the date button before it, converted to pixels for this
    // widget's horizontal resolution.
    sscIncludeInActive_->setContentsMargins(TwipsToPixelsX(240, this), 0, 0, 0);
    sscIncludeInActive_->setObjectName(QStringLiteral("sscIncludeInActive"));

    // The name panel as high as the field beside it.
    contract_->namePanel()->setFixedHeight(contract_->field()->sizeHint().height());

    // A caption column, and each row's fields side by side.
    auto* grid = new QGridLayout(criteria);
    grid->setVerticalSpacing(2);
    // Puts a caption in column 0 and the widgets in one box in column 1. The widget at stretchAt
    // takes the spare width; a negative stretchAt adds a trailing stretch so the fields stay
    // packed to the left.
    const auto row = [&](int at, const QString& caption, const QList<QWidget*>& widgets,
                         int stretchAt) {
        grid->addWidget(new QLabel(caption, criteria), at, 0);
        auto* fields = new QHBoxLayout;
        fields->setSpacing(4);
        for (int index = 0; index < widgets.size(); ++index) {
            fields->addWidget(widgets.at(index), index == stretchAt ? 1 : 0);
        }
        if (stretchAt < 0) {
            fields->addStretch(1);
        }
        grid->addLayout(fields, at, 1);
    };
    // On the contract row the company-name panel, index 2, takes the spare width; the serial and
    // date rows pass -1.
    row(0, QStringLiteral("契約編號"),
        {contract_->field(), contract_->button(), contract_->namePanel()}, 2);
    row(1, QStringLiteral("票卷流水號"),
        {txtNoTicketBeginning_, Between(criteria), txtNoTicketEnd_}, -1);
    row(2, QStringLiteral("列印日期"),
        {txtDate1_, cmdSelectDateBeginning_, Between(criteria), txtDate2_, cmdSelectDateEnd_,
         sscIncludeInActive_},
        -1);

    // The serials and dates keep what is typed; entering one selects its text, Enter and the
    // arrows move between them, Enter on a date that is no date opens the date picker.
    const auto free = FieldKindFilter::Typing::Free;
    // Each field's neighbour list chains the criteria in screen order, from the contract field
    // through the serials to the dates.
    FieldKindFilter::Attach(txtNoTicketBeginning_, FieldKind::PlainText,
                            {contract_->field(), txtNoTicketEnd_}, free);
    FieldKindFilter::Attach(txtNoTicketEnd_, FieldKind::PlainText,
                            {txtNoTicketBeginning_, txtDate1_}, free);
    FieldKindFilter::Attach(txtDate1_, FieldKind::Date, {txtNoTicketEnd_, txtDate2_}, free);
    FieldKindFilter::Attach(txtDate2_, FieldKind::Date, {txtDate1_, nullptr, sscIncludeInActive_},
                            free);

    // Once a contract is picked, the focus moves on to the beginning serial.
    connect(contract_, &ContractCriterion::picked, this,
            [this] { SetFocusTextBox(txtNoTicketBeginning_, true); });
    connect(cmdSelectDateBeginning_, &QPushButton::clicked, this, [this] { pickDate(txtDate1_); });
    connect(cmdSelectDateEnd_, &QPushButton::clicked, this, [this] { pickDate(txtDate2_); });
}

void frmRP_TicketPrint::pickDate(QLineEdit* field) {
    QString picked;
    // When PickDate returns false the field keeps the text it had.
    if (PickDate(picked, this)) {
        field->setText(picked);
    }
}

void frmRP_TicketPrint::prepareGrid() {
    // Runs before every query, so a refused or failed FormQuery leaves an empty grid and a zero
    // total for runQuery's caption.
    flxMain()->setPinnedRowCount(1);
    flxMain()->clear();
    faceValueTotal_ = 0;
}

TicketPrintCriteria frmRP_TicketPrint::criteria() const {
    return {contract_->contract(),   txtNoTicketBeginning_->text(),
            txtNoTicketEnd_->text(), txtDate1_->text(),
            txtDate2_->text(),       sscIncludeInActive_->isChecked()};
}

void frmRP_TicketPrint::runQuery() {
    prepareGrid();
    // A refusal or failure gives 0. The caption is then set again from rowCount_, replacing the
    // one FormQuery set from result.count.
    rowCount_ = FormQuery();
    setWindowTitle(TicketPrintReport::Caption(designTitle(), contract_->nameCompany(), rowCount_,
                                              faceValueTotal_));
}

int frmRP_TicketPrint::FormQuery() {
    TicketPrintResult result;
    Procedure procedure(ScreenLocation(QStringLiteral("FormQuery")));
    // A step that does not end Done returns 0, with the grid left empty by prepareGrid.
    if (procedure.step([&] { result = report_.FormQuery(criteria()); }) != StepOutcome::Done) {
        return 0;
    }
    if (result.refused()) {
        AppDialogs().message(Dialogs::Icon::Warning, QStringLiteral("查詢"), result.refusal);
        // NoContract focuses the contract field, NoTicketBeginning the beginning serial, and any
        // other field the end serial.
        QLineEdit* field = result.field == TicketPrintField::NoContract ? contract_->field()
                           : result.field == TicketPrintField::NoTicketBeginning
                               ? txtNoTicketBeginning_
                               : txtNoTicketEnd_;
        SetFocusTextBox(field, true);
        return 0;
    }
    // exchangedLast is dereferenced on the strength of exchangedFirst alone, so the two must be
    // set together.
    if (result.exchangedFirst) {
        // The range as the query took it.
        txtNoTicketBeginning_->setText(QString::number(*result.exchangedFirst));
        txtNoTicketEnd_->setText(QString::number(*result.exchangedLast));
    }

    // The first screen of rows at once, with the totals and the caption; the rest while the
    // screen is busy, shown as they come. A read that fails part-way leaves the grid empty,
    // never a shorter list.
    ReportTable first = result.rows->table();
    bool more = false;
    // Fills first with up to kFirstRows (200) rows and reports whether more remain; the grid is
    // shown only after this read succeeds.
    if (procedure.step([&] { more = result.rows->read(first, kFirstRows); }) != StepOutcome::Done) {
        return 0;
    }
    flxMain()->setTable(std::move(first));
    const QString format = QStringLiteral("###,##0");
    // Pinned cell (0,0) shows the report's count and the face-value column its total, both as
    // ###,##0 (12345 shows as 12,345). Both come from the result, not from the rows read so far.
    flxMain()->setPinnedText(0, 0, FormatWholeNumber(result.count, format));
    flxMain()->setPinnedText(0, TicketPrintReport::kFaceValueColumn,
                             FormatWholeNumber(result.faceValueTotal, format));
    faceValueTotal_ = result.faceValueTotal;
    setWindowTitle(TicketPrintReport::Caption(designTitle(), contract_->nameCompany(),
                                              static_cast<int>(result.count), faceValueTotal_));
    // The busy state covers the loop, and every exit from it lifts the state again.
    if (more) {
        SetBusy(this, true);
        while (more) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (procedure.step([&] { more = flxMain()->readMore(*result.rows, kPartRows); }) !=
                StepOutcome::Done) {
                // A failed part clears the whole grid and total, so no partial list remains;
                // runQuery then captions the screen with 0 rows.
                prepareGrid();
                SetBusy(this, false);
                return 0;
            }
        }
        SetBusy(this, false);
    }
    // The grid's own data-row count, which runQuery puts in the caption instead of result.count.
    return flxMain()->gridModel()->dataRowCount();
}

void frmRP_TicketPrint::exportGrid() {
    // The fields as they stand now.
    const TicketPrintCriteria now = criteria();
    const QString name = contract_->nameCompany();
    ReportExportText text;
    text.criteria = TicketPrintReport::CriteriaText(now, name);
    // Four lines: contract and issuer always. The third and fourth start empty and get text only
    // for a typed beginning serial or an included-nullified query.
    text.lines = {{QStringLiteral("契約編號：") + now.noContract},
                  {QStringLiteral("發行業者：") + name},
                  {},
                  {}};
    // The range line depends on the beginning serial alone, so an empty end still prints as the
    // beginning followed by a bare ～.
    if (!now.noTicketBeginning.isEmpty()) {
        text.lines[2] << QStringLiteral("票卷區間：") + now.noTicketBeginning +
                             QStringLiteral(" ～ ") + now.noTicketEnd;
    }
    if (now.includeInActive) {
        text.lines[3] << QStringLiteral("本查詢包含已作廢票卷");
    }
    static_cast<void>(
        ExportReportGrid(*this, designTitle(), text, QStringLiteral("subConverExcel")));
}

void frmRP_TicketPrint::closeEvent(QCloseEvent* event) {
    // The contract is stored on every close, whatever the field holds, before the base close
    // handling runs.
    settings_.SetRecentNoContractTicketPrint(contract_->contract());
    ReportForm::closeEvent(event);
}

}  // namespace quorvane
