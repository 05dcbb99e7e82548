#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

// What a tree view shows, as text: each item's text and its children in brackets.
inline QString viewOutline(const QTreeWidgetItem* item) {
    QString text = item->text(0).trimmed();
    QStringList below;
    for (int k = 0; k < item->childCount(); ++k)
        below.append(viewOutline(item->child(k)));
    if (!below.isEmpty())
        text += u'[' + below.join(u' ') + u']';
    return text;
}

inline QString viewOutline(const QTreeWidget& view) {
    return view.topLevelItemCount() == 0 ? QString() : viewOutline(view.topLevelItem(0));
}

// The first item with the text, depth first.
inline QTreeWidgetItem* findItem(const QTreeWidget& view, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        view.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}
