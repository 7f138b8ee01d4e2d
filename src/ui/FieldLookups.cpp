/*
 * Installs the Enter-key lookups for date and contract-number fields, keyed by FieldKind through
 * SetEnterLookup, and offers a one-row customer chooser. Each lookup returns AfterLookup, which
 * says whether focus leaves the field (MoveOn) or stays in it (Stay). The contract lookup captures
 * the Database by reference, so RemoveFieldLookups must run before that Database goes away.
 */
#include "ui/FieldLookups.h"

#include "core/Text.h"
#include "db/BusinessLookups.h"
#include "db/Database.h"
#include "db/FieldKind.h"
#include "ui/Dialogs.h"
#include "ui/FieldKinds.h"
#include "ui/frmAP_ModCalendar.h"

#include <QLineEdit>

namespace quorvane {

namespace {

// A valid date is left as typed. Otherwise the date picker opens. Focus moves on whether or not a
// date was picked, so a bad date can leave the field unchanged.
AfterLookup dateLookup(QLineEdit* field) {
    if (IsDateText(field->text())) {
        return AfterLookup::MoveOn;
    }
    QString picked;
    if (PickDate(picked, field->window())) {
        field->setText(picked);
    }
    return AfterLookup::MoveOn;
}

AfterLookup contractLookup(Database& db, QLineEdit* field) {
    const QString text = field->text();
    // A number that is already a key needs no picker.
    if (IsKeyExists(db, text, FieldKind::ContractNumber)) {
        return AfterLookup::MoveOn;
    }
    Selection request;
    request.SelectCommandText = BuildPickerCommand(FieldKind::ContractNumber, text);
    // If nothing matches the typed text, the picker would be empty. Focus moves on and the text
    // stays as typed.
    if (!db.HasRows(request.SelectCommandText)) {
        return AfterLookup::MoveOn;
    }
    const SelectionResult picked = AppDialogs().selectItem(field->window(), db, request);
    // A cancelled or empty pick keeps focus in the field so the user can correct it.
    if (picked.SelectedCount <= 0) {
        return AfterLookup::Stay;
    }
    field->setText(picked.SelectedValue.at(0));
    return AfterLookup::MoveOn;
}

}  // namespace

void InstallFieldLookups(Database& db) {
    SetEnterLookup(FieldKind::Date, [](QLineEdit* field, int) { return dateLookup(field); });
    SetEnterLookup(FieldKind::ContractNumber,
                   [&db](QLineEdit* field, int) { return contractLookup(db, field); });
}

void RemoveFieldLookups() {
    SetEnterLookup(FieldKind::Date, {});
    SetEnterLookup(FieldKind::ContractNumber, {});
}

bool IsDateText(const QString& text) {
    return DateFromText(text).isValid();
}

// Single selection. The two out-parameters are written only on a pick; on false they keep what the
// caller passed.
bool PickCustomer(QWidget* owner, Database& db, QString& noContract, QString& nameCompany) {
    Selection request;
    request.SelectCommandText = Statement(QStringLiteral(
        "SELECT NameCompany AS \"發行業者\", NoContract AS \"契約編號\" FROM BF_Customer "
        "ORDER BY NoContract"));
    request.MultiSelect = false;
    const SelectionResult picked = AppDialogs().selectItem(owner, db, request);
    if (picked.SelectedCount <= 0) {
        return false;
    }
    // The query lists the company first, then the contract. Here the contract number is read from
    // SelectedName and the company from SelectedValue.
    noContract = picked.SelectedName.at(0);
    nameCompany = picked.SelectedValue.at(0);
    return true;
}

}  // namespace quorvane
