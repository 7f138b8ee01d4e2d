#include "ui/SetBusy.h"

#include "db/Database.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace quorvane {

namespace {

// The field that had the focus when a screen became busy: disabling the windows takes the
// focus away, and the user goes on where they were afterwards.
class FocusBeforeBusy : public QObject {
public:
    FocusBeforeBusy(QWidget* screen, QWidget* focus) : QObject(screen), focus_(focus) {
        setObjectName(QStringLiteral("quorvaneFocusBeforeBusy"));
    }
    QWidget* focus() const { return focus_; }

private:
    QPointer<QWidget> focus_;
};

}  // namespace

void SetBusy(QWidget* screen, bool busy) {
    if (screen == nullptr) {
        return;
    }
    QWidget* main = screen->window();
    const bool wasBusy = screen->property("quorvaneBusy").toBool();
    screen->setProperty("quorvaneBusy", busy);
    if (busy && !wasBusy) {
        QWidget* focus = QApplication::focusWidget();
        new FocusBeforeBusy(screen,
                            focus != nullptr && main->isAncestorOf(focus) ? focus : nullptr);
    }
    main->setEnabled(!busy);
    screen->setEnabled(!busy);
    if (busy && !wasBusy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (!busy && wasBusy) {
        QApplication::restoreOverrideCursor();
        auto* before = screen->findChild<FocusBeforeBusy*>(
            QStringLiteral("quorvaneFocusBeforeBusy"), Qt::FindDirectChildrenOnly);
        if (before != nullptr) {
            if (before->focus() != nullptr) {
                before->focus()->setFocus();
            }
            delete before;
        }
    }
    screen->repaint();
}

WaitPointer::WaitPointer() {
    const QCursor* current = QApplication::overrideCursor();
    if (current != nullptr && current->shape() == Qt::WaitCursor) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    set_ = true;
}

WaitPointer::~WaitPointer() {
    if (set_) {
        QApplication::restoreOverrideCursor();
    }
}

void ShowWaitPointerWhileDatabaseWorks() {
    // Several connections may wait at once, one inside the other: each holds its own pointer.
    InstallWaitIndicator([](bool waiting) {
        static std::vector<std::unique_ptr<WaitPointer>> pointers;
        if (waiting) {
            pointers.push_back(std::make_unique<WaitPointer>());
        } else if (!pointers.empty()) {
            pointers.pop_back();
        }
    });
}

}  // namespace quorvane
