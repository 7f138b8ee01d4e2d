/*
 * Builds the small standard widgets that forms are assembled from: read-only panels, "..." chooser
 * buttons, caption-and-field grid rows, and a tick/cross mark pair. Each new widget gets the given
 * parent (or the field's parent), so Qt owns and deletes it with that parent. OutcomeMarks holds
 * its two labels and a layout created without a parent. The caller must put that layout into its
 * own layout, which then owns it.
 */
#include "ui/FormWidgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace quorvane {

namespace {

QLabel* makeMark(QWidget* parent, const QString& name, QStyle::StandardPixmap picture,
                 const QString& hint) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // The mark is a 16×16 pixmap of the parent's current style icon, fixed when it is created.
    label->setPixmap(parent->style()->standardIcon(picture).pixmap(16, 16));
    label->setToolTip(hint);
    return label;
}

}  // namespace

QLabel* MakePanel(QWidget* parent, const QString& objectName, const QString& text,
                  Qt::Alignment alignment) {
    auto* panel = new QLabel(text, parent);
    panel->setObjectName(objectName);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Vertical centring is always added to whatever horizontal alignment the caller passes.
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // At least 90 pixels, so short or empty panels do not collapse.
    panel->setMinimumWidth(90);
    return panel;
}

QPushButton* MakeChooserButton(QWidget* parent, const QString& objectName) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    // Narrower than the style's smallest push button: just the dots and a margin.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    return button;
}

QLabel* AddFieldRow(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                    Qt::Alignment captionAlignment) {
    // The caption shares the field's parent. The grid then places both widgets in the same row.
    auto* label = new QLabel(caption, field->parentWidget());
    label->setAlignment(captionAlignment | Qt::AlignVCenter);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return label;
}

OutcomeMarks::OutcomeMarks(QWidget* parent, const QString& okName, const QString& okHint,
                           const QString& refusedName, const QString& refusedHint)
    : ok_(makeMark(parent, okName, QStyle::SP_DialogApplyButton, okHint)),
      refused_(makeMark(parent, refusedName, QStyle::SP_DialogCancelButton, refusedHint)),
      layout_(new QHBoxLayout) {
    layout_->addWidget(ok_);
    layout_->addWidget(refused_);
    layout_->addStretch();
    // Both marks start hidden until the first judgement.
    show(Mark::None);
}

void OutcomeMarks::show(Mark mark) {
    // At most one mark shows at a time. None hides both.
    ok_->setVisible(mark == Mark::Ok);
    refused_->setVisible(mark == Mark::Refused);
}

}  // namespace quorvane
