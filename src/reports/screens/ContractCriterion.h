#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quorvane {

class Database;

// The contract-number criterion of a report screen: the field txtNoContract (no character
// filter; its whole text is selected when it takes the focus), the button cmdSelectNoContract
// and the name panel sspNameCompany, which reads "（所有發行業者）" while the field is empty and
// otherwise the issuer's name (empty for a number that is no issuer's), following every change.
// Enter in the field, or the button, opens the issuer picker; a chosen contract number is
// written into the field and picked() is emitted.
class ContractCriterion : public QObject {
    Q_OBJECT

public:
    // The widgets are children of `parent`; maxLength 0 sets no limit.
    ContractCriterion(QWidget* parent, Database& db, int maxLength = 0);

    QLineEdit* field() const { return txtNoContract_; }
    QPushButton* button() const { return cmdSelectNoContract_; }
    QLabel* namePanel() const { return sspNameCompany_; }

    QString contract() const;
    QString nameCompany() const;

    // The issuer picker, as Enter and the button open it.
    void selectNoContract();

Q_SIGNALS:
    void picked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNameCompany();

    Database& db_;
    QLineEdit* txtNoContract_;
    QPushButton* cmdSelectNoContract_;
    QLabel* sspNameCompany_;
};

}  // namespace quorvane
