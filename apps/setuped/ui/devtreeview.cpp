/*
 * Draws the DeviceTree as items and turns drags into nodeDropped signals, without changing the
 * tree itself. Each item carries its slot number under slotRole, and m_items leads from the slot
 * back to the item. showtree deletes and remakes all the items, so no item pointer may be kept
 * across it. What has to outlast a rebuild is held outside the items: the collapsed nodes by node
 * id in m_collapsed, the selection as a slot.
 */
#include "apps/setuped/ui/devtreeview.h"

#include "shared/link/devicetypes.h"
#include "shared/ui/typepictures.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QPixmap>

#include <vector>

namespace {

constexpr int slotRole = Qt::UserRole;
constexpr int indentWidth = 35;
// Space between the picture and the text of an item.
constexpr int textGap = 6;

// Built on the first call and not at program start, because a QPixmap needs the running GUI
// application. The position in the vector is the image number.
const std::vector<QIcon>& typeicons() {
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> all;
        for (int image = 0; image < devicetypes::imageCount; ++image)
            all.emplace_back(QPixmap::fromImage(typepicture(image)));
        return all;
    }();
    return icons;
}

uint32_t nodenumber(NodeId node) { return static_cast<uint32_t>(node); }

} // namespace

DevTreeView::DevTreeView(const DeviceTree& tree, QWidget* parent)
    : QTreeWidget(parent), m_tree(tree) {
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(indentWidth);
    setRootIsDecorated(false);
    setIconSize(typePictureSize);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // Records what the user collapses. While showtree builds, setExpanded replays the stored state
    // and must not write to it, hence the test of m_building.
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (const std::optional<SlotIndex> slot = slotof(item); slot && !m_building)
            m_collapsed.insert(nodenumber(m_tree.node(*slot)));
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (const std::optional<SlotIndex> slot = slotof(item); slot && !m_building)
            m_collapsed.remove(nodenumber(m_tree.node(*slot)));
    });
}

// Takes null, so the results of itemAt and currentItem can be passed in unchecked.
std::optional<SlotIndex> DevTreeView::slotof(const QTreeWidgetItem* item) {
    if (!item)
        return std::nullopt;
    return SlotIndex{static_cast<uint16_t>(item->data(0, slotRole).toUInt())};
}

QTreeWidgetItem* DevTreeView::itemof(SlotIndex slot) const { return m_items[at(slot)]; }

std::optional<SlotIndex> DevTreeView::selectedslot() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? std::nullopt : slotof(selected.front());
}

void DevTreeView::showtree(std::optional<SlotIndex> select) {
    // Has to be read before clear, which deletes the selected item.
    if (!select)
        select = selectedslot();
    m_building = true;
    // Holds until the function returns, so neither clear nor setCurrentItem reports a selection
    // change. Callers that depend on the selection must update themselves afterwards.
    const QSignalBlocker quiet(this);
    clear();
    m_items.fill(nullptr);
    // A parent has to come before its children in this order: with its entry in m_items still
    // null, the child's item would be made outside the view.
    for (SlotIndex slot : m_tree.displayorder()) {
        const std::optional<SlotIndex> above = m_tree.parent(slot);
        auto* item = above ? new QTreeWidgetItem(m_items[at(*above)]) : new QTreeWidgetItem(this);
        const zvdevice record = m_tree.getdevice(slotnumber(slot)).record;
        item->setText(0, m_tree.nodetext(slot));
        item->setIcon(0, typeicons()[static_cast<size_t>(devicetypes::typeimage(record.typ))]);
        item->setData(0, slotRole, slotnumber(slot));
        m_items[at(slot)] = item;
    }
    // A second pass, once the items have their children. A node not in m_collapsed, such as a new
    // one, comes up expanded.
    for (SlotIndex slot : m_tree.displayorder())
        m_items[at(slot)]->setExpanded(!m_collapsed.contains(nodenumber(m_tree.node(slot))));
    m_building = false;
    // The slot may have been freed since it was selected; then nothing is selected.
    if (select && m_tree.inuse(*select) && m_items[at(*select)])
        setCurrentItem(m_items[at(*select)]);
}

void DevTreeView::expandeverything() {
    m_collapsed.clear();
    expandAll();
}

void DevTreeView::collapseeverything() {
    // Nodes without children are recorded too, so one that gets its first child later comes up
    // collapsed.
    for (SlotIndex slot : m_tree.displayorder())
        m_collapsed.insert(nodenumber(m_tree.node(slot)));
    collapseAll();
}

// The item's rectangle runs on past its text, so the drawn width is worked out here. With the
// rectangle starting at 70, a picture 20 wide and a text of 50, the content is 20 + 6 + 50 = 76: x
// below 70 is OnIndent, 70 to 146 OnItem, beyond that Elsewhere.
DropHit DevTreeView::hitat(const QPoint& pos, QTreeWidgetItem*& target) const {
    target = itemAt(pos);
    if (!target)
        return DropHit::Elsewhere;
    const QRect rect = visualItemRect(target);
    if (pos.x() < rect.left())
        return DropHit::OnIndent;
    const int content =
        iconSize().width() + textGap + fontMetrics().horizontalAdvance(target->text(0));
    return pos.x() <= rect.left() + content ? DropHit::OnItem : DropHit::Elsewhere;
}

// Does not ask candrop; dropEvent has done so through accepts before it calls this.
void DevTreeView::dropat(QTreeWidgetItem* dragged, const QPoint& pos) {
    QTreeWidgetItem* target = nullptr;
    const DropHit hit = hitat(pos, target);
    const std::optional<SlotIndex> from = slotof(dragged);
    const std::optional<SlotIndex> onto = slotof(target);
    if (from && onto && hit != DropHit::Elsewhere)
        Q_EMIT nodeDropped(*from, *onto, hit);
}

bool DevTreeView::accepts(QDropEvent* event) const {
    if (event->source() != this)
        return false;
    QTreeWidgetItem* target = nullptr;
    const DropHit hit = hitat(event->position().toPoint(), target);
    const std::optional<SlotIndex> from = selectedslot();
    const std::optional<SlotIndex> onto = slotof(target);
    return hit != DropHit::Elsewhere && from && onto && m_tree.candrop(*from, *onto);
}

// Accepts any drag from this view, wherever it enters. Ignoring it here would stop the move
// events, in which each position is judged.
void DevTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DevTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (accepts(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base class is not called and the action is set to Ignore, because after a move Qt's view
// would remove the dragged row itself, leaving a dangling pointer in m_items.
void DevTreeView::dropEvent(QDropEvent* event) {
    // The tree moves the node itself; the view is built anew afterwards.
    event->setDropAction(Qt::IgnoreAction);
    if (!accepts(event)) {
        event->ignore();
        return;
    }
    event->accept();
    QTreeWidgetItem* dragged = currentItem();
    dropat(dragged, event->position().toPoint());
}
