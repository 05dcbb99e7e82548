#pragma once

#include "apps/setuped/devicetree.h"

#include <QSet>
#include <QTreeWidget>

#include <array>
#include <optional>

class QTreeWidgetItem;

// Shows a DeviceTree: one item per node in the tree's own order, the node's text and type
// picture. It keeps no rule of its own: a drag it accepts is one the tree's candrop allows, and a
// drop is handed to the window as the dragged node, the target and where on the target it was
// let go. Nodes stay expanded unless the user collapsed them.
class DevTreeView : public QTreeWidget {
    Q_OBJECT

  public:
    explicit DevTreeView(const DeviceTree& tree, QWidget* parent = nullptr);

    // Builds the items anew from the tree and selects the slot (else the node selected before).
    void showtree(std::optional<SlotIndex> select = std::nullopt);
    std::optional<SlotIndex> selectedslot() const;
    QTreeWidgetItem* itemof(SlotIndex slot) const;
    static std::optional<SlotIndex> slotof(const QTreeWidgetItem* item);

    void expandeverything();
    void collapseeverything();

    // Where a drop at the point (in viewport coordinates) lands.
    DropHit hitat(const QPoint& pos, QTreeWidgetItem*& target) const;
    // Lets the dragged item go at the point, as a drop there does.
    void dropat(QTreeWidgetItem* dragged, const QPoint& pos);

  Q_SIGNALS:
    void nodeDropped(SlotIndex dragged, SlotIndex target, DropHit hit);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    bool accepts(QDropEvent* event) const;

    const DeviceTree& m_tree;
    std::array<QTreeWidgetItem*, slotCount> m_items{};
    QSet<uint32_t> m_collapsed; // node ids
    bool m_building = false;
};
