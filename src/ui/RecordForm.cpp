/*
 * Implements the shared record-screen behaviour: the browse, add and modify modes held in adding_
 * and editing_, toolbar and key dispatch by action object name, list refresh, record display, save
 * and delete. Rows come from listQuery into rows_. Selecting a row loads its record through
 * loadRecord, and currentKey_ is then re-read from fieldsKey, so it always reflects what the
 * fields hold. Database work runs inside Procedure steps, and each step's outcome decides whether
 * a flow goes on. Subclasses call formLoad after building their fields, because the constructor
 * applies no toolbar enabling and loads no rows.
 */
#include "ui/RecordForm.h"

#include "core/FailureRouting.h"
#include "db/ExecuteNoQuery.h"
#include "ui/Dialogs.h"
#include "ui/FormResize.h"
#include "ui/FormWidgets.h"
#include "ui/RecordList.h"
#include "ui/ScreenRegistry.h"
#include "ui/Twips.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QToolBar>

namespace quorvane {

namespace {

// The mode banners that modeBanner appends to the window title.
const QString kBrowseBanner = QStringLiteral("（瀏覽模式）");
const QString kAddBanner = QStringLiteral("（新增模式）");
const QString kModifyBanner = QStringLiteral("（修改模式）");
const QString kDeleteTitle = QStringLiteral("刪除程序");
// Margins and the list banner's height, in twips, as placeChildren converts them.
constexpr int kMarginTwips = 60;
constexpr int kBannerHeightTwips = 300;

}  // namespace

RecordForm::RecordForm(Database& db, Design design, const QList<ToolbarKey>& keys, QWidget* parent)
    : QWidget(parent),
      db_(db),
      design_(std::move(design)),
      toolbar_(new QToolBar(this)),
      frame_(new QFrame(this)),
      banner_(
          MakePanel(this, QStringLiteral("sspBannerList"), design_.listBanner, Qt::AlignCenter)),
      list_(new QListView(this)),
      rows_(new RecordList(this)) {
    setWindowTitle(design_.title);
    toolbar_->setObjectName(QStringLiteral("tlbMain"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ToolbarKey& key : keys) {
        QAction* action = toolbar_->addAction(key.caption);
        // The object name is the key: toolbarAction and runIfEnabled find actions by it.
        action->setObjectName(key.key);
        // A key without a hint uses its caption as the tooltip.
        action->setToolTip(key.hint.isEmpty() ? key.caption : key.hint);
        // The key is copied into the lambda, so the connection does not depend on the keys list
        // outliving the constructor.
        connect(action, &QAction::triggered, this, [this, name = key.key] { runToolbarKey(name); });
    }
    frame_->setObjectName(QStringLiteral("ssfData"));
    frame_->setFrameShape(QFrame::StyledPanel);
    // Fields are disabled while browsing; their text must stay readable all the same.
    QPalette readable = frame_->palette();
    readable.setColor(QPalette::Disabled, QPalette::Text,
                      readable.color(QPalette::Active, QPalette::Text));
    readable.setColor(QPalette::Disabled, QPalette::WindowText,
                      readable.color(QPalette::Active, QPalette::WindowText));
    frame_->setPalette(readable);
    list_->setObjectName(QStringLiteral("lstMain"));
    list_->setModel(rows_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    // The filter turns Enter, Delete and arrow-key releases in the list into record actions.
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Clicks are ignored while editing, so an unsaved entry is never overwritten by another
        // record.
        if (!editing_) {
            showRow(index.row());
        }
    });
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!editing_) {
            showRow(index.row());
            runIfEnabled(QStringLiteral("Edit"));
        }
    });

    // Form keys: each runs the toolbar key it stands for, when that key is enabled.
    const auto shortcut = [this](const QKeySequence& sequence, const std::function<void()>& run) {
        auto* key = new QShortcut(sequence, this);
        // WidgetWithChildrenShortcut limits these keys to focus inside this screen, so several
        // open screens do not fight over them.
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, run);
    };
    const auto whenEnabled = [this](const QString& key) {
        return [this, key] { runIfEnabled(key); };
    };
    shortcut(QKeySequence(Qt::Key_Insert), whenEnabled(QStringLiteral("AddNew")));
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), whenEnabled(QStringLiteral("AddNew")));
    shortcut(QKeySequence(Qt::Key_F2), whenEnabled(QStringLiteral("Edit")));
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), whenEnabled(QStringLiteral("Save")));
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        if (editing_) {
            closeScreen();  // discards the unsaved entry without a question
        }
    });
    shortcut(QKeySequence(Qt::Key_Escape), [this] {
        // Escape means Cancel while editing and Quit while browsing. It bypasses runIfEnabled, but
        // both paths check editing_ themselves.
        runToolbarKey(editing_ ? QStringLiteral("Cancel") : QStringLiteral("Quit"));
    });

    // Starts at the designed size. The resize event then places the children.
    resize(sizeHint());
}

RecordForm::~RecordForm() = default;

QAction* RecordForm::toolbarAction(const QString& key) const {
    // Actions made by addAction are direct children of the toolbar. The search returns null for a
    // key this screen does not have.
    return toolbar_->findChild<QAction*>(key, Qt::FindDirectChildrenOnly);
}

void RecordForm::formLoad() {
    // Browse mode first, so the toolbar enabling is right before the list loads. refreshList calls
    // setMode again once the row count is known.
    setMode(false, false);
    refreshList(openingLocation());
}

void RecordForm::runIfEnabled(const QString& key) {
    QAction* action = toolbarAction(key);
    // Keys the screen lacks, or that the current mode disabled, are ignored. This is how shortcuts
    // and list keys follow the mode.
    if (action != nullptr && action->isEnabled()) {
        runToolbarKey(key);
    }
}

void RecordForm::runToolbarKey(const QString& key) {
    if (key == QStringLiteral("AddNew")) {
        subFormAddNew();
    } else if (key == QStringLiteral("Edit")) {
        subFormEdit();
    } else if (key == QStringLiteral("Delete")) {
        subFormDelete();
    } else if (key == QStringLiteral("Cancel")) {
        subFormCancel();
    } else if (key == QStringLiteral("Save")) {
        subFormSave();
    } else if (key == QStringLiteral("Quit")) {
        if (!editing_) {
            closeScreen();
        }
    } else {
        // Any key other than the six standard ones goes to the screen's own handler.
        toolbarKey(key);
    }
}

// For example, setMode(false, true) enables Cancel and Save, disables AddNew, Edit, Delete, Quit,
// the list and its banner, and enables the field frame. Browsing with zero rows also disables Edit
// and Delete.
void RecordForm::setMode(bool adding, bool editing) {
    adding_ = adding;
    editing_ = editing;
    const auto enable = [this](const QString& key, bool on) {
        if (QAction* action = toolbarAction(key)) {
            action->setEnabled(on);
        }
    };
    for (const QString& key : {QStringLiteral("AddNew"), QStringLiteral("Edit"),
                               QStringLiteral("Delete"), QStringLiteral("Quit")}) {
        enable(key, !editing);
    }
    enable(QStringLiteral("Cancel"), editing);
    enable(QStringLiteral("Save"), editing);
    if (!editing && rows_->rowCount() == 0) {
        enable(QStringLiteral("Edit"), false);
        enable(QStringLiteral("Delete"), false);
    }
    list_->setEnabled(!editing);
    banner_->setEnabled(!editing);
    frame_->setEnabled(editing);
    // Runs after the standard enabling, so a screen's own changes win.
    modeChanged(editing);
    updateTitle();
}

void RecordForm::updateTitle() {
    setWindowTitle(titleText());
}

QString RecordForm::titleText() const {
    // For example, title "Rates", key "A01", browsing, no name gives "Rates：A01" followed by the
    // browse banner.
    QString title = design_.title + QStringLiteral("：") + fieldsKey();
    if (titleShowsName()) {
        title += QStringLiteral(" - ") + fieldsName();
    }
    return title + modeBanner();
}

QString RecordForm::modeBanner() const {
    // Adding is tested first, since add mode is entered with both flags set.
    return adding_ ? kAddBanner : (editing_ ? kModifyBanner : kBrowseBanner);
}

void RecordForm::subFormListRefresh() {
    refreshList(ScreenLocation(QStringLiteral("subFormListRefresh")));
}

QString RecordForm::openingLocation() {
    return ScreenLocation(QStringLiteral("subFormListRefresh"));
}

QString RecordForm::loadLocation(const QString& key) {
    // The failure location names the screen's load step and the key being loaded.
    return ScreenLocation(QStringLiteral("FormLoadRecord")) + QStringLiteral("主索引值　　　　：") +
           key;
}

void RecordForm::refreshList(const QString& location) {
    Procedure procedure(location);
    // When the step reports Left, the refresh stops and leaves the fields and mode alone.
    if (procedure.step([&] { rows_->load(db_, listQuery()); }) == StepOutcome::Left) {
        return;
    }
    // An empty table clears the fields and key. setMode then runs again so Edit and Delete become
    // disabled.
    if (rows_->rowCount() == 0) {
        clearRecord();
        currentKey_.clear();
        setMode(adding_, editing_);
    } else {
        // The record shown before stays on display if it is still listed. Otherwise the first row
        // is shown, for example after a delete cleared currentKey_.
        const int row = rows_->rowOf(currentKey_);
        showRow(row >= 0 ? row : 0);
    }
    focusList();
}

void RecordForm::showRow(int row) {
    const QString key = rows_->keyAt(row);
    list_->setCurrentIndex(rows_->index(row));
    showKey(key);
}

void RecordForm::showKey(const QString& key) {
    if (key.trimmed().isEmpty()) {
        return;
    }
    Procedure procedure(loadLocation(key));
    // Whatever became of the load, the key on display is the one the fields hold.
    static_cast<void>(procedure.step([&] { loadRecord(key.trimmed()); }));
    currentKey_ = fieldsKey();
    // Re-applies enabling and the title for the new key.
    setMode(adding_, editing_);
}

void RecordForm::selectInList(const QString& key) {
    const int row = rows_->rowOf(key);
    // A key not in the list leaves the current selection as it was.
    if (row >= 0) {
        list_->setCurrentIndex(rows_->index(row));
    }
}

void RecordForm::focusList() {
    // Focus goes to the list only while it is enabled and visible, so it is never forced onto a
    // hidden or disabled list.
    if (list_->isEnabled() && list_->isVisible()) {
        list_->setFocus();
    }
}

void RecordForm::subFormAddNew() {
    if (editing_ || !allowAdd()) {
        return;
    }
    // Remembers the highlighted row's key so that Cancel can show that record again.
    previousKey_ = rows_->keyAt(list_->currentIndex().row());
    // The frame is enabled before beginAdd fills and focuses the fields.
    setMode(true, true);
    beginAdd();
    // beginAdd may change the fields' key, so the title is rebuilt after it.
    updateTitle();
}

void RecordForm::subFormEdit() {
    // Modify needs a record on display.
    if (editing_ || currentKey_.isEmpty() || !allowEdit()) {
        return;
    }
    previousKey_ = currentKey_;
    setMode(false, true);
    beginEdit();
}

void RecordForm::subFormCancel() {
    if (!editing_) {
        return;
    }
    // Cancel reloads the remembered record, which discards whatever was typed.
    setMode(false, false);
    showKey(previousKey_);
    selectInList(previousKey_);
    focusList();
}

bool RecordForm::subFormSave() {
    if (!editing_ || !checkRecord()) {
        return false;
    }
    Procedure procedure(ScreenLocation(QStringLiteral("subFormSave")));
    std::optional<QString> key;
    // A step that is not Done and a write that returns nullopt are both treated as "not saved".
    if (procedure.step([&] { key = writeRecord(); }) != StepOutcome::Done || !key) {
        return false;  // the screen stays in its mode with everything as typed
    }
    // Browse mode and the new key are set before the refresh, so refreshList finds and shows the
    // saved row.
    setMode(false, false);
    currentKey_ = *key;
    subFormListRefresh();
    AppDialogs().message(Dialogs::Icon::Information, QStringLiteral("儲存"),
                         QStringLiteral("儲存成功"));
    selectInList(*key);
    focusList();
    return true;
}

QString RecordForm::deleteNotFound(const QString& key) const {
    (void)key;
    return QStringLiteral("刪除失敗\r\n\r\n無此筆紀錄");
}

void RecordForm::subFormDelete() {
    if (editing_) {
        return;
    }
    const QString key = fieldsKey();
    // With neither a key nor a name in the fields there is nothing to delete.
    if ((key.isEmpty() && fieldsName().isEmpty()) || !allowDelete()) {
        return;
    }
    Procedure procedure(ScreenLocation(QStringLiteral("subFormDelete")));
    bool exists = false;
    QString refusal;
    // A skipped test says nothing about the record: the delete goes no further.
    if (procedure.step([&] { exists = db_.IsValueExists(tableName(), keyColumn(), key); }) !=
        StepOutcome::Done) {
        return;
    }
    if (!exists) {
        AppDialogs().message(Dialogs::Icon::Warning, kDeleteTitle, deleteNotFound(key));
        return;
    }
    // The screen's refusal check can touch the database too, so it runs as a guarded step.
    if (procedure.step([&] { refusal = deleteRefusal(key); }) != StepOutcome::Done) {
        return;
    }
    if (!refusal.isEmpty()) {
        AppDialogs().message(Dialogs::Icon::Warning, kDeleteTitle, refusal);
        return;
    }
    // Cancel is the default button. Any answer other than OK, including closing the box, counts as
    // a cancel.
    if (asksBeforeDelete() &&
        AppDialogs().message(Dialogs::Icon::Question, kDeleteTitle,
                             QStringLiteral("是否欲刪除以下紀錄\r\n\r\n") + deleteDescription(),
                             Dialogs::Buttons::OkCancel,
                             Dialogs::Button::Cancel) != Dialogs::Button::Ok) {
        AppDialogs().message(Dialogs::Icon::Warning, kDeleteTitle,
                             QStringLiteral("刪除失敗\r\n\r\n使用者已取消操作"));
        return;
    }
    // Runs outside a Procedure step. A negative result means the failure was already reported, so
    // no further message follows.
    const qint32 deleted = deleteRecord(key);
    // The key is cleared so the refresh shows the first row instead of the deleted one.
    currentKey_.clear();
    subFormListRefresh();
    if (deleted > 0) {
        AppDialogs().message(Dialogs::Icon::Information, kDeleteTitle,
                             QStringLiteral("已刪除 [") + key + QStringLiteral("] "));
    } else if (deleted == 0) {
        // Another workstation deleted it between the test and the delete.
        AppDialogs().message(Dialogs::Icon::Warning, kDeleteTitle, deleteNotFound(key));
    }
}

qint32 RecordForm::deleteRecord(const QString& key) {
    // The table and column names go into the SQL text, while the key is bound as a parameter.
    return ExecuteNoQuery(
        db_,
        Statement(QStringLiteral("DELETE FROM %1 WHERE (%2 = ?)").arg(tableName(), keyColumn()),
                  {key}));
}

void RecordForm::subFormShowRecord(const QString& key) {
    if (key.isEmpty()) {
        return;
    }
    // Before loading another record over an add or modify, the user must confirm. OK cancels the
    // entry first, which leaves browse mode.
    if (editing_) {
        bringToFront();
        const Dialogs::Button answer = AppDialogs().message(
            Dialogs::Icon::Question, showRecordTitle(),
            QStringLiteral("表單使用中，是否強制載入？\r\n\r\n目前表單〔") + design_.title +
                QStringLiteral("〕正處於〔") +
                (adding_ ? QStringLiteral("新增模式") : QStringLiteral("修改模式")) +
                QStringLiteral("〕是否欲放棄目前的作業並載入票樣編號 ") + key +
                QStringLiteral(" ？"),
            Dialogs::Buttons::OkCancel, Dialogs::Button::Cancel);
        if (answer != Dialogs::Button::Ok) {
            return;
        }
        subFormCancel();
    }
    Procedure procedure(ScreenLocation(objectName() + QStringLiteral(".subFormShowRecord")) +
                        QStringLiteral("主索引值　　　　：") + key);
    // Left stops here. A key missing from the list still loads, with the list selection unchanged.
    if (procedure.step([&] { selectInList(key); }) == StepOutcome::Left) {
        return;
    }
    showKey(key);
    updateTitle();
    bringToFront();
}

void RecordForm::closeScreen() {
    // Inside the main window's area, the enclosing sub-window closes as well, not just this
    // widget.
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        window->close();
    } else {
        close();
    }
}

void RecordForm::bringToFront() {
    BringScreenForward(this);
}

bool RecordForm::eventFilter(QObject* watched, QEvent* event) {
    // Only while browsing: Enter runs Edit and Delete runs Delete. The key is consumed so the list
    // does not act on it too.
    if (watched == list_ && event->type() == QEvent::KeyPress && !editing_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            runIfEnabled(QStringLiteral("Edit"));
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            runIfEnabled(QStringLiteral("Delete"));
            return true;
        }
    }
    // A release comes after the list has moved its current index, so the new row is read here.
    if (watched == list_ && event->type() == QEvent::KeyRelease && !editing_) {
        // Arrow keys move the selection: show the record now under it.
        const int row = list_->currentIndex().row();
        // Holding the same record skips a needless reload.
        if (row >= 0 && rows_->keyAt(row) != currentKey_) {
            showRow(row);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize RecordForm::sizeHint() const {
    return TwipsToPixels(design_.innerWidthTwips, design_.innerHeightTwips, this);
}

void RecordForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void RecordForm::placeChildren() {
    // The list keeps its designed place and takes whatever the screen grows or shrinks by;
    // the toolbar and the field frame keep their designed size.
    const int margin = TwipsToPixelsX(kMarginTwips, this);
    const int bannerHeight = TwipsToPixelsY(kBannerHeightTwips, this);
    const QSize design = TwipsToPixels(design_.innerWidthTwips, design_.innerHeightTwips, this);
    const QSize listDesign = TwipsToPixels(design_.listWidthTwips, design_.listHeightTwips, this);
    const int toolbarHeight = toolbar_->sizeHint().height();
    toolbar_->setGeometry(0, 0, qMax(width(), design.width()), toolbarHeight);
    // With the default design (11820×7836 twips, list 2652×6696, margin 60), listLeft ≈ 9108 and
    // listTop ≈ 1080 twips, after conversion to pixels.
    const int listLeft = design.width() - listDesign.width() - margin;
    const int listTop = design.height() - listDesign.height() - margin;
    // The frame fills the space left of the list: about 9108 − 120 = 8988 twips wide by default.
    frame_->setGeometry(margin, toolbarHeight + margin, listLeft - 2 * margin,
                        design.height() - toolbarHeight - 2 * margin);
    const std::optional<QSize> listSize = ResizedControlSize(size(), design, listDesign);
    // Without a size from ResizedControlSize, the banner and list keep their last geometry.
    if (!listSize) {
        return;
    }
    // The banner sits directly above the list, at the list's left edge and width.
    banner_->setGeometry(listLeft, listTop - bannerHeight, listSize->width(), bannerHeight);
    list_->setGeometry(QRect(QPoint(listLeft, listTop), *listSize));
}

}  // namespace quorvane
