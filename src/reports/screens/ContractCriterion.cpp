/*
 * Ties a contract-number field, a picker button and an issuer-name panel together. Every edit of
 * the field looks up the issuer's name for the panel, and taking the focus selects the field's
 * text. Enter or the button opens the issuer picker; a chosen number is written into the field,
 * which refreshes the panel, before picked() is emitted.
 */
#include "reports/screens/ContractCriterion.h"

#include "core/FailureRouting.h"
#include "db/BusinessLookups.h"
#include "reports/rules/IssuerReports.h"
#include "ui/FieldKinds.h"
#include "ui/FieldLookups.h"
#include "ui/FormWidgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvane {

ContractCriterion::ContractCriterion(QWidget* parent, Database& db, int maxLength)
    : QObject(parent),
      db_(db),
      txtNoContract_(new QLineEdit(parent)),
      cmdSelectNoContract_(MakeChooserButton(parent, QStringLiteral("cmdSelectNoContract"))),
      sspNameCompany_(MakePanel(parent, QStringLiteral("sspNameCompany"), kAllIssuers)) {
    txtNoContract_->setObjectName(QStringLiteral("txtNoContract"));
    // A zero or negative length leaves the field's default limit in place.
    if (maxLength > 0) {
        txtNoContract_->setMaxLength(maxLength);
    }
    // The filter sees the field's events before the field does.
    txtNoContract_->installEventFilter(this);
    connect(txtNoContract_, &QLineEdit::textChanged, this, &ContractCriterion::showNameCompany);
    connect(cmdSelectNoContract_, &QPushButton::clicked, this,
            &ContractCriterion::selectNoContract);
}

QString ContractCriterion::contract() const {
    return txtNoContract_->text();
}

QString ContractCriterion::nameCompany() const {
    return sspNameCompany_->text();
}

bool ContractCriterion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtNoContract_) {
        if (event->type() == QEvent::FocusIn) {
            TextBoxGotFocus(txtNoContract_);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                selectNoContract();
                // The Enter is consumed here, so neither the field nor the window receives it.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ContractCriterion::showNameCompany() {
    const QString contract = txtNoContract_->text();
    // Only a truly empty field shows all issuers; a field of spaces still goes to the lookup.
    if (contract.isEmpty()) {
        sspNameCompany_->setText(kAllIssuers);
        return;
    }
    QString name;
    Procedure procedure(ScreenLocation(QStringLiteral("txtNoContract_Change")));
    // A failure is routed by the procedure and leaves the name empty, which clears the panel.
    static_cast<void>(procedure.step([&] { name = GetNameCompany(db_, contract); }));
    sspNameCompany_->setText(name);
}

void ContractCriterion::selectNoContract() {
    QString contract;
    QString name;
    bool chosen = false;
    Procedure procedure(ScreenLocation(QStringLiteral("cmdSelectNoContract_Click")));
    if (procedure.step([&] {
            chosen = PickCustomer(txtNoContract_->window(), db_, contract, name);
        }) != StepOutcome::Done ||
        !chosen) {
        // A failed or cancelled pick leaves the field unchanged and emits no signal.
        return;
    }
    // Writing a new number fires textChanged, so the panel already shows its issuer when picked()
    // is emitted.
    txtNoContract_->setText(contract);
    Q_EMIT picked();
}

}  // namespace quorvane
