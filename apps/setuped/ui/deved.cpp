/*
 * Builds the tree window and connects its buttons, menu and view to the DeviceTree. A command
 * changes m_tree first and then goes through refresh, which rebuilds the view, copies the status
 * line and brings the property form up to date. A selection made by the user reaches the form
 * through showproperties alone. The first showing loads the setup file and sets the texts, so
 * setsettings has to be called before it.
 */
#include "apps/setuped/ui/deved.h"

#include "apps/setuped/setupedtexts.h"
#include "apps/setuped/setuptreefile.h"
#include "apps/setuped/ui/devtreeview.h"
#include "apps/setuped/ui/setupprintform.h"
#include "shared/services/language.h"
#include "shared/services/ui/placementkeeper.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx = setupedtexts;

namespace {

constexpr QSize clientSize{458, 533};

} // namespace

// The initialisers rely on the order in which the class declares its members: m_prompt, then
// m_owndialogs, which uses it, then m_dialogs, then m_tree, which takes whichever dialogs were
// chosen. promptplace reads TreeView1, which is made in the body, so no prompt may open before
// that.
TDevEd::TDevEd(TLanguage& language, TreeDialogs* dialogs, QWidget* parent)
    : QDialog(parent), Edit1(new QLineEdit(this)), Button1(new QPushButton(this)),
      Button2(new QPushButton(this)), Button3(new QPushButton(this)),
      Button6(new QPushButton(this)), Button7(new QPushButton(this)),
      Button8(new QPushButton(this)), MainMenu1(new QMenuBar(this)), m_language(language),
      m_prompt(this), m_owndialogs(std::make_unique<WidgetDialogs>(
                          this, m_prompt, [this] { return promptplace(); })),
      m_dialogs(dialogs ? dialogs : m_owndialogs.get()), m_tree(*m_dialogs, language) {
    setObjectName(QStringLiteral("DevEd"));
    // With SaveOn::Request the placement is written when done asks for it.
    m_placement = new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    TreeView1 = new DevTreeView(m_tree, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    const std::array<std::pair<QPushButton*, const char*>, 6> buttons{{{Button1, "Button1"},
                                                                       {Button2, "Button2"},
                                                                       {Button3, "Button3"},
                                                                       {Button6, "Button6"},
                                                                       {Button7, "Button7"},
                                                                       {Button8, "Button8"}}};
    for (const auto& [button, name] : buttons) {
        button->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // click one of them, for example New CC.
        button->setAutoDefault(false);
    }

    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    Load1 = File1->addAction(QStringLiteral("Load"));
    Save1 = File1->addAction(QStringLiteral("Save"));
    LoadfromCC1 = File1->addAction(QStringLiteral("Load from CC"));
    Print1 = File1->addAction(QStringLiteral("Print"));
    File1->addSeparator();
    Quit1 = File1->addAction(QStringLiteral("Quit"));
    // The download from a central control is not part of this program yet.
    LoadfromCC1->setEnabled(false);

    auto* row = new QHBoxLayout;
    for (QPushButton* button : {Button1, Button2, Button8, Button3, Button6, Button7})
        row->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Edit1);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(row);
    resize(clientSize);

    // What the tree returns for the new node is passed on as the slot to select.
    connect(Button1, &QPushButton::clicked, this, [this] { refresh(m_tree.newcc()); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { refresh(m_tree.newzone(TreeView1->selectedslot())); });
    connect(Button8, &QPushButton::clicked, this, [this] { refresh(m_tree.newbuilding()); });
    // Refreshes even when nothing was selected or deleted. showtree gets no slot here, so it keeps
    // the old selection if that slot is still in use.
    connect(Button3, &QPushButton::clicked, this, [this] {
        if (const std::optional<SlotIndex> slot = TreeView1->selectedslot())
            m_tree.deletedevice(*slot);
        refresh();
    });
    connect(Button6, &QPushButton::clicked, TreeView1, &DevTreeView::expandeverything);
    connect(Button7, &QPushButton::clicked, TreeView1, &DevTreeView::collapseeverything);
    connect(Load1, &QAction::triggered, this, [this] { Button5Click(); });
    connect(Save1, &QAction::triggered, this, [this] { Button4Click(); });
    connect(Print1, &QAction::triggered, this,
            [this] { TSetupPrint(m_language, this).PrintSetup(m_dataFolder, m_headline); });
    connect(Quit1, &QAction::triggered, this, &QDialog::close);
    // Queued: the view's items are built anew, which must not happen inside its drop event.
    connect(
        TreeView1, &DevTreeView::nodeDropped, this,
        [this](SlotIndex dragged, SlotIndex target, DropHit hit) {
            // A moved node ends up selected. After a refused move the view is refreshed all the
            // same, so the status line is current.
            if (m_tree.drop(dragged, target, hit))
                refresh(dragged);
            else
                refresh();
        },
        Qt::QueuedConnection);

    // The form must exist before the selection signal is connected below, because showproperties
    // uses it without a check. The callbacks let the form ask for changes to the view without
    // knowing this window.
    m_propmask = std::make_unique<TPropMask>(m_tree, *m_dialogs, language, nullptr,
                                             TPropMask::Clock{}, this);
    m_propmask->treechanged = [this](std::optional<SlotIndex> select) { refresh(select); };
    m_propmask->selectdevice = [this](uint16_t id) {
        // The search can give several slots; the first one is selected. When it gives none, the
        // view stays as it is.
        const std::vector<SlotIndex> found = m_tree.selectdevice(id);
        if (!found.empty())
            refresh(found.front());
    };
    m_propmask->renumber = [this] {
        m_tree.renumber();
        refresh();
    };
    m_propmask->escape = [this] { close(); };
    // A mouse press makes an item current before it selects it: the form follows the selection.
    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, [this] { showproperties(); });
}

// m_propmask is also a child widget of this window. As a member it is destroyed before the QDialog
// base deletes the remaining children, so it is deleted once.
TDevEd::~TDevEd() = default;

// With nothing selected the form keeps the node it showed last.
void TDevEd::showproperties() {
    const std::optional<SlotIndex> slot = TreeView1->selectedslot();
    if (!slot)
        return;
    m_propmask->ShowNodeProperties(m_tree.getdevice(slotnumber(*slot)));
    // The form is opened only while the tree window is visible, so refreshing a closed window does
    // not bring it up.
    if (isVisible() && !m_propmask->isVisible())
        m_propmask->show();
    // Showing the form can take the keyboard focus; it goes back to the tree so that the arrow
    // keys keep moving through the nodes.
    TreeView1->setFocus();
}

// Stores the values without reloading. Load, save and print read the folder when they run, while
// the title takes the headline once, in settexts at the first showing.
void TDevEd::setsettings(const QString& dataFolder, const QString& headline) {
    m_dataFolder = dataFolder;
    m_headline = headline;
}

void TDevEd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events come again each time the window is reopened; loading then would throw away the
    // edits in m_tree. The flag is set before the load, so a show event arriving during it cannot
    // start a second one.
    if (!m_activated) {
        m_activated = true;
        firstactivation();
    }
}

void TDevEd::firstactivation() {
    TreeView1->showtree(rootSlot);
    TreeView1->setFocus();
    loadtree();
    settexts();
}

void TDevEd::settexts() {
    setWindowTitle(m_language.gettext(tx::editSystemSetup) + QStringLiteral(":    ") + m_headline);
    Button1->setText(m_language.gettext(tx::newCc));
    Button2->setText(m_language.gettext(tx::newZone));
    Button3->setText(m_language.gettext(tx::deleteDevice));
    Button6->setText(m_language.gettext(tx::expandAll));
    Button7->setText(m_language.gettext(tx::collapseAll));
    Button8->setText(m_language.gettext(tx::newBuilding));
    File1->setTitle(m_language.gettext(tx::fileMenu));
    Load1->setText(m_language.gettext(tx::load));
    Save1->setText(m_language.gettext(tx::save));
    LoadfromCC1->setText(m_language.gettext(tx::loadFromCc));
    Print1->setText(m_language.gettext(tx::print));
    Quit1->setText(m_language.gettext(tx::quit));
}

// showtree blocks the view's signals while it rebuilds, so itemSelectionChanged does not fire and
// showproperties has to be called here. It comes after showtree because it reads the new
// selection.
void TDevEd::refresh(std::optional<SlotIndex> select) {
    TreeView1->showtree(select);
    Edit1->setText(m_tree.status());
    showproperties();
    TreeView1->setFocus();
}

void TDevEd::loadtree() {
    SetupTreeFile(m_dataFolder, *m_dialogs, m_language).load(m_tree);
    refresh(rootSlot);
}

void TDevEd::Button5Click() {
    // The question is asked only when there are changes. The load at the first showing calls
    // loadtree directly and skips it.
    if (m_tree.changed() && !m_dialogs->confirm(m_language.gettext(tx::discardAndLoad)))
        return;
    loadtree();
}

bool TDevEd::Button4Click() {
    const bool saved = SetupTreeFile(m_dataFolder, *m_dialogs, m_language).save(m_tree);
    // Runs after a failed save too, so the status line matches the tree in either case.
    refresh();
    return saved;
}

QPoint TDevEd::promptplace() const {
    // Half the tree's size is added to the window's corner: a window at (100, 50) with a tree of
    // 440 by 400 gives (320, 250).
    return {x() + TreeView1->width() / 2, y() + TreeView1->height() / 2};
}

void TDevEd::done(int result) {
    // Esc, menu Quit and the close box all end here.
    m_placement->save();
    // The form is a window of its own and would stay open without this. It is hidden, not
    // destroyed, because the next showing uses it again.
    m_propmask->hide();
    QDialog::done(result);
}
