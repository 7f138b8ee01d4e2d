/*
 * Provides the report-screen base: a toolbar of Query, Print, Export and Quit actions over a
 * ReportGrid placed at its designed twip geometry. It also has a criteria group box that is built
 * on first request. Query calls runQuery, Export calls exportGrid, and Quit closes the screen. On
 * each resize the toolbar spans the width and subFormReSize refits the grid from the designed
 * sizes.
 */
#include "ui/ReportForm.h"

#include "ui/FormResize.h"
#include "ui/ReportGrid.h"
#include "ui/Twips.h"

#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QToolBar>

#include <utility>

namespace quorvane {

ReportForm::ReportForm(Design design, QWidget* parent)
    : QWidget(parent),
      design_(std::move(design)),
      toolbar_(new QToolBar(this)),
      grid_(new ReportGrid(this)) {
    setWindowTitle(design_.title);
    toolbar_->setObjectName(QStringLiteral("tlbOrder"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(addKey(QStringLiteral("Query"), QStringLiteral("查詢"), QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, [this] { runQuery(); });
    addKey(QStringLiteral("Print"), QStringLiteral("列印"));
    connect(addKey(QStringLiteral("Export"), QStringLiteral("匯出"), QKeySequence(Qt::Key_F7)),
            &QAction::triggered, this, [this] { exportGrid(); });
    connect(addKey(QStringLiteral("Quit"), QStringLiteral("離開"), QKeySequence(Qt::Key_Escape)),
            &QAction::triggered, this, &ReportForm::closeScreen);

    grid_->setObjectName(QStringLiteral("flxMain"));
    // The grid starts at its designed place, with its top given by gridTopTwips.
    grid_->setGeometry(QRect(QPoint(TwipsToPixelsX(design_.gridLeftTwips, this),
                                    TwipsToPixelsY(design_.gridTopTwips(), this)),
                             TwipsToPixels(design_.gridWidthTwips, design_.gridHeightTwips, this)));
    resize(sizeHint());
    // A hidden widget's resize may not deliver a resize event until it is shown, so the children
    // are placed here directly.
    placeChildren();
}

ReportForm::~ReportForm() = default;

QAction* ReportForm::addKey(const QString& key, const QString& caption,
                            const QKeySequence& shortcut) {
    QAction* action = toolbar_->addAction(caption);
    action->setObjectName(key);
    // An empty sequence, as for Print, gives the action no shortcut.
    action->setShortcut(shortcut);
    // The keys work wherever the focus is in this screen, and only in this screen.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The form holds the action too, so the shortcut fires with focus anywhere in this screen.
    addAction(action);
    return action;
}

QAction* ReportForm::toolbarAction(const QString& key) const {
    // A linear search by object name, which returns null for an unknown key.
    for (QAction* action : toolbar_->actions()) {
        if (action->objectName() == key) {
            return action;
        }
    }
    return nullptr;
}

void ReportForm::exportGrid() {}

QGroupBox* ReportForm::criteriaFrame() {
    // Created once; later calls return the same box.
    if (criteria_ == nullptr) {
        criteria_ = new QGroupBox(QStringLiteral("查詢條件"), this);
        criteria_->setObjectName(QStringLiteral("ssfCriteria"));
        // A margin below the toolbar and above the grid.
        const int margin = TwipsToPixelsY(60, this);
        const int top = toolbar_->sizeHint().height() + margin;
        // The box fills the band between the toolbar and the grid's top, less a margin at each
        // end. The grid's y is read only now, and resizes do not move the box.
        criteria_->setGeometry(TwipsToPixelsX(design_.gridLeftTwips, this), top,
                               TwipsToPixelsX(design_.gridWidthTwips, this),
                               grid_->y() - top - margin);
    }
    return criteria_;
}

QSize ReportForm::sizeHint() const {
    return TwipsToPixels(design_.innerWidthTwips, design_.innerHeightTwips, this);
}

void ReportForm::closeScreen() {
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        window->close();
    } else {
        close();
    }
}

void ReportForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void ReportForm::placeChildren() {
    // The toolbar always spans the current width at its preferred height.
    toolbar_->setGeometry(0, 0, width(), toolbar_->sizeHint().height());
    subFormReSize(this, design_.innerHeightTwips, design_.innerWidthTwips, design_.gridHeightTwips,
                  design_.gridWidthTwips, grid_);
}

}  // namespace quorvane
