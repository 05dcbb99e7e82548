/*
 * Finds texts in a window that do not fit, by comparing the pixels each needs with the pixels it
 * has. clippedTexts walks the visible widgets, checkWidget picks a check by the widget's type, and
 * the check hands need and room to a Collector, which keeps the pairs where the need is larger.
 * Needs come from font metrics, size hints and the style, and room from the real geometry, so the
 * window must be shown and laid out first. For charts the texts really drawn are examined as well.
 * Callers can filter the result by parts of its description.
 */
#include "tests/support/clippedtext.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPercentBarSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QValueAxis>

#include <algorithm>

namespace {

// A text drawn with an ellipsis was shortened to fit; the ellipsis itself is the clipping.
constexpr QChar ellipsis(0x2026);

// Gives a name such as QLabel#title, or the class alone when the widget has no object name.
QString nameOf(const QWidget& w) {
    QString name = QString::fromLatin1(w.metaObject()->className());
    if (!w.objectName().isEmpty())
        name += u'#' + w.objectName();
    return name;
}

// The widget and its parents up to the window, so that a list of allowed places can name any
// of them.
QString pathOf(const QWidget& w, const QWidget& root) {
    // Built from the widget upwards with the root first, so a path reads like
    // QDialog/QGroupBox#users/QLabel. The root itself is included before the loop stops.
    QStringList parts;
    for (const QWidget* p = &w; p; p = p->parentWidget()) {
        parts.prepend(nameOf(*p));
        if (p == &root)
            break;
    }
    return parts.join(u'/');
}

// How much of the widget's width and height its parents cut away. A scroll area's viewport
// ends the walk: what lies outside it is reached by scrolling, which is its design.
QSize cutByParents(const QWidget& w, const QWidget& root) {
    // Carries the widget's rectangle up from parent to parent and cuts it at each one. A label 100
    // px wide at x 80 in a parent 150 px wide keeps 70 px, so 30 px are reported as cut.
    QRect visible = w.rect();
    const QWidget* child = &w;
    for (const QWidget* p = w.parentWidget(); p && child != &root; p = p->parentWidget()) {
        // The position is relative to the parent, so the rectangle must move into the parent's
        // coordinates before it is cut with the parent's own.
        visible.translate(child->pos());
        visible &= p->rect();
        if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) || visible.isEmpty())
            break;
        child = p;
    }
    return {w.width() - visible.width(), w.height() - visible.height()};
}

// Gathers the findings of one run. It refers to the root, which therefore has to outlive it, and
// uses it as the end of the paths.
class Collector {
  public:
    explicit Collector(const QWidget& root) : root(root) {}

    void add(const QWidget& w, const QString& part, const QString& text, int need, int room) {
        // A text that needs exactly its room fits.
        if (need > room)
            found.append({pathOf(w, root) + part, text, need, room});
    }
    // A width check: a text that already carries an ellipsis is clipped whatever its room.
    void addWidth(const QWidget& w, const QString& part, const QString& text, int need, int room) {
        // With an ellipsis the measured text is the shortened one, which would fit. For a need of
        // 50 and a room of 80 the need is raised to 81, so that add() keeps it.
        add(w, part, text, text.contains(ellipsis) ? std::max(need, room + 1) : need, room);
    }

    const QWidget& root;
    QList<ClippedText> found;
};

int textWidth(const QFontMetrics& fm, const QString& text) {
    // Counts the text as drawn with its mnemonic: the ampersand in "&Save" marks the underlined
    // letter and takes no width.
    return fm.size(Qt::TextShowMnemonic, text).width();
}

// A label that wraps can always trade width for lines, so only its height is compared; a label
// that does not wrap is checked in both directions. The size hint includes the label's margins.
void checkLabel(Collector& out, const QLabel& label, QSize cut) {
    if (label.text().isEmpty())
        return;
    const QSize hint = label.sizeHint();
    if (label.wordWrap()) {
        // Asks for the height at the label's present width, since the number of lines depends on
        // it.
        const int need = label.heightForWidth(label.width());
        out.add(label, QStringLiteral(" (height)"), label.text(), need,
                label.height() - cut.height());
        return;
    }
    out.addWidth(label, QString(), label.text(), hint.width(), label.width() - cut.width());
    out.add(label, QStringLiteral(" (height)"), label.text(), hint.height(),
            label.height() - cut.height());
}

// Builds the style option from outside, as the button's own function for this is protected. The
// features matter because a style may leave less room for the text of a default, flat or menu
// button.
QStyleOptionButton buttonOption(const QAbstractButton& b) {
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    opt.icon = b.icon();
    opt.iconSize = b.iconSize();
    if (const auto* push = qobject_cast<const QPushButton*>(&b)) {
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->menu())
            opt.features |= QStyleOptionButton::HasMenu;
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
    }
    return opt;
}

// Compares the text, plus an icon and a menu arrow where there are any, with the room the style
// leaves inside the button. Tool buttons take a path of their own, because their room is reckoned
// from the frame and not from a contents rectangle.
void checkButton(Collector& out, const QAbstractButton& b, QSize cut) {
    if (b.text().isEmpty())
        return;
    const QFontMetrics fm(b.font());
    const QStyle* style = b.style();
    int need = textWidth(fm, b.text());
    int room = 0;
    if (const auto* tool = qobject_cast<const QToolButton*>(&b)) {
        // The text of such a button is set but not drawn. Without an icon it is drawn after all,
        // hence the second condition.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        // The 4 px stand for the gap between icon and text, as they do for the other buttons and
        // for tabs.
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull())
            need += tool->iconSize().width() + 4;
        // A frame on both sides: a button 80 px wide with a frame of 2 px has 76 px for its text.
        room = b.width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b);
    } else {
        const QStyleOptionButton opt = buttonOption(b);
        // A check box and a radio button lose the width of their indicator, so each has its own
        // contents rectangle. Other kinds of button are left out, as the style has no rectangle
        // for them here.
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(&b))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(&b))
            contents = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<const QPushButton*>(&b))
            return;
        room = style->subElementRect(contents, &opt, &b).width();
        if (!b.icon().isNull())
            need += b.iconSize().width() + 4;
        if (opt.features & QStyleOptionButton::HasMenu)
            need += style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, &b);
    }
    // What the parents cut away is taken from the room, so a button that is wide enough but half
    // covered by its parent's edge is still found.
    out.addWidth(b, QString(), b.text(), need, room - cut.width());
}

// Takes the place of the title from the style and measures from the box's left edge to the end of
// the title.
void checkGroupBox(Collector& out, const QGroupBox& box, QSize cut) {
    if (box.title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(&box);
    opt.text = box.title();
    opt.textAlignment = box.alignment();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // A check box moves the title to the right. The option must say so, or the label's left edge
    // would come out too small.
    if (box.isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label =
        box.style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, &box);
    // Some styles draw the title bold; measure it the way it is drawn at its widest.
    QFont bold = box.font();
    bold.setBold(true);
    const int width = std::max(label.width(), textWidth(QFontMetrics(bold), box.title()));
    // The offset counts towards the need: a title of 100 px that starts at 9 needs 109 px of the
    // box. A negative offset is taken as 0, so that it does not lower the need.
    out.addWidth(box, QStringLiteral(" (title)"), box.title(), std::max(label.left(), 0) + width,
                 box.width() - cut.width());
}

// Each visible tab is measured on its own, with the style's space, its icon and any widgets placed
// at its sides, such as a close button.
void checkTabBar(Collector& out, const QTabBar& bar) {
    const QFontMetrics fm(bar.font());
    const int space = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
    for (int i = 0; i < bar.count(); ++i) {
        if (!bar.isTabVisible(i) || bar.tabText(i).isEmpty())
            continue;
        const QRect tab = bar.tabRect(i);
        int need = textWidth(fm, bar.tabText(i)) + space;
        if (!bar.tabIcon(i).isNull())
            need += bar.iconSize().width() + 4;
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (const QWidget* button = bar.tabButton(i, side))
                need += button->width();
        // Only the part of the tab inside the bar counts. In a bar of 300 px, a tab of 100 px that
        // starts at 250 has 50 px; one scrolled out altogether has none and is reported.
        const QRect shown = tab & bar.rect();
        out.addWidth(bar, QStringLiteral(" tab %1").arg(i), bar.tabText(i), need, shown.width());
    }
}

// Asks the style how large each section would have to be and compares that with its present size.
// The texts and fonts come from the model, as the header itself holds none.
void checkHeader(Collector& out, const QHeaderView& header, QSize cut) {
    const QAbstractItemModel* model = header.model();
    if (!model)
        return;
    const bool across = header.orientation() == Qt::Horizontal;
    for (int i = 0; i < header.count(); ++i) {
        // Hidden or collapsed sections draw nothing, so their texts are not missing.
        if (header.isSectionHidden(i) || header.sectionSize(i) == 0)
            continue;
        QStyleOptionHeader opt;
        opt.initFrom(&header);
        opt.section = i;
        opt.orientation = header.orientation();
        opt.text = model->headerData(i, header.orientation(), Qt::DisplayRole).toString();
        if (opt.text.isEmpty())
            continue;
        const QVariant font = model->headerData(i, header.orientation(), Qt::FontRole);
        // A font given by the model replaces the header's own metrics; a bold heading, for one,
        // needs more width.
        if (font.isValid()) {
            opt.fontMetrics = QFontMetrics(font.value<QFont>());
        }
        // The arrow takes room beside the text. Either direction would do, as only its presence
        // matters for the size.
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == i)
            opt.sortIndicator = QStyleOptionHeader::SortDown;
        const QSize need =
            header.style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), &header);
        const QString part = QStringLiteral(" section %1").arg(i);
        // Along a horizontal header the section size is the width, and the height is shared by all
        // sections. In a vertical header the section size is a height, so the width of the header
        // is the room.
        if (across) {
            out.addWidth(header, part, opt.text, need.width(), header.sectionSize(i));
            out.add(header, part + QStringLiteral(" (height)"), opt.text,
                    opt.fontMetrics.size(0, opt.text).height(), header.height() - cut.height());
        } else {
            out.add(header, part, opt.text, need.width(), header.width() - cut.width());
        }
    }
}

// The rows in view: from the top of the viewport to its bottom.
QList<QModelIndex> rowsInView(const QAbstractItemView& view) {
    // Collects one index in column 0 per row, for trees and tables; other kinds of view give an
    // empty list, so their cells are not checked. Rows cut by the lower edge are included.
    QList<QModelIndex> rows;
    const int bottom = view.viewport()->height();
    if (const auto* tree = qobject_cast<const QTreeView*>(&view)) {
        QModelIndex index = tree->indexAt(QPoint(1, 1));
        // No item may lie at that point; the walk then starts at the first row below the view's
        // root.
        if (!index.isValid() && tree->model())
            index = tree->model()->index(0, 0, tree->rootIndex());
        // indexBelow follows the rows as shown, through open branches and past closed ones, so
        // children in view are found too.
        for (; index.isValid() && tree->visualRect(index).top() < bottom;
             index = tree->indexBelow(index))
            rows.append(index.siblingAtColumn(0));
    } else if (const auto* table = qobject_cast<const QTableView*>(&view)) {
        const QHeaderView* vertical = table->verticalHeader();
        const int first = vertical->logicalIndexAt(0);
        // A negative index means there is no row at the top, as in an empty table.
        if (first < 0)
            return rows;
        // Goes by visual position, because rows that the user has moved are not in the model's
        // order.
        for (int visual = vertical->visualIndex(first); visual < vertical->count(); ++visual) {
            const int row = vertical->logicalIndex(visual);
            if (vertical->sectionViewportPosition(row) >= bottom)
                break;
            if (!table->isRowHidden(row))
                rows.append(table->model()->index(row, 0, table->rootIndex()));
        }
    }
    return rows;
}

bool columnHidden(const QAbstractItemView& view, int column) {
    if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->isColumnHidden(column);
    if (const auto* table = qobject_cast<const QTableView*>(&view))
        return table->isColumnHidden(column);
    return column > 0;
}

bool wraps(const QAbstractItemView& view) {
    if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->wordWrap();
    if (const auto* table = qobject_cast<const QTableView*>(&view))
        return table->wordWrap();
    return false;
}

// Asks the cell's delegate for the size it wants and compares that with the cell's rectangle. If
// the text is too wide and the view wraps, two other conditions take over: the lines must fit the
// height, and the longest word must fit the width.
void checkCells(Collector& out, const QAbstractItemView& view) {
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    for (const QModelIndex& row : rowsInView(view)) {
        for (int column = 0; column < model->columnCount(row.parent()); ++column) {
            if (columnHidden(view, column))
                continue;
            const QModelIndex index = row.siblingAtColumn(column);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const QRect cell = view.visualRect(index);
            if (cell.width() <= 0)
                continue;
            QStyleOptionViewItem opt;
            opt.initFrom(&view);
            // With no rectangle and no wrapping set, the delegate answers for text not broken to
            // any width, which is the need wanted first.
            opt.rect = QRect();
            opt.font = view.font();
            opt.fontMetrics = QFontMetrics(opt.font);
            // The delegate counts this size for cells with an icon. A view without an icon size of
            // its own falls back on the style's small icon.
            opt.decorationSize = view.iconSize().isValid()
                                     ? view.iconSize()
                                     : QSize(view.style()->pixelMetric(QStyle::PM_SmallIconSize),
                                             view.style()->pixelMetric(QStyle::PM_SmallIconSize));
            opt.textElideMode = view.textElideMode();
            // Asked for each cell, since a view may have different delegates for single rows or
            // columns.
            QAbstractItemDelegate* delegate = view.itemDelegateForIndex(index);
            const QSize need = delegate->sizeHint(opt, index);
            const QString part = QStringLiteral(" cell %1,%2").arg(index.row()).arg(column);
            if (need.width() > cell.width() && wraps(view)) {
                // A wrapping view may break the text into lines; it fits when the row holds them.
                opt.rect = cell;
                opt.features |= QStyleOptionViewItem::WrapText;
                // Now the rectangle gives the width to wrap at, so the height in the answer is
                // that of the wrapped text.
                const QSize wrapped = delegate->sizeHint(opt, index);
                out.add(view, part + QStringLiteral(" (wrapped height)"), text, wrapped.height(),
                        cell.height());
                // The words are measured here and not by the delegate, so a font set for the cell
                // must be looked up by hand.
                const QFontMetrics fm(index.data(Qt::FontRole).isValid()
                                          ? index.data(Qt::FontRole).value<QFont>()
                                          : view.font());
                const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
                // Lines break at spaces, so a word wider than the cell is clipped however high the
                // row is. With a margin of 3 px on each side, a cell of 60 px leaves 54, and a
                // word of 58 is reported.
                int widest = 0;
                for (const QString& word : words)
                    widest = std::max(widest, fm.horizontalAdvance(word));
                // The delegate keeps a margin each side of the text, also when it wraps.
                const int textMargin =
                    view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
                out.add(view, part + QStringLiteral(" (word)"), text, widest,
                        cell.width() - 2 * textMargin);
                // The width check below must be skipped: the need for one line is known to be too
                // large here, and a text that wraps well would be reported.
                continue;
            }
            out.addWidth(view, part, text, need.width(), cell.width());
        }
    }
}

// The labels a value axis draws at its ticks, in the axis's own format.
QStringList valueLabels(const QValueAxis& axis) {
    QStringList labels;
    // At least two ticks, as the step divides by one less than their number. An axis from 0 to 10
    // with three ticks gives 0, 5 and 10.
    const int ticks = std::max(axis.tickCount(), 2);
    for (int i = 0; i < ticks; ++i) {
        const double value = axis.min() + (axis.max() - axis.min()) * i / (ticks - 1);
        labels.append(axis.labelFormat().isEmpty()
                          ? QString::number(value)
                          : QString::asprintf(axis.labelFormat().toLatin1().constData(), value));
    }
    return labels;
}

// Spreads the ticks evenly in milliseconds between the two ends and writes each in the axis's
// format. Two ticks are the least here too, to keep the divisor above zero.
QStringList dateTimeLabels(const QDateTimeAxis& axis) {
    QStringList labels;
    const int ticks = std::max(axis.tickCount(), 2);
    const qint64 from = axis.min().toMSecsSinceEpoch();
    const qint64 to = axis.max().toMSecsSinceEpoch();
    for (int i = 0; i < ticks; ++i)
        labels.append(QDateTime::fromMSecsSinceEpoch(from + (to - from) * i / (ticks - 1))
                          .toString(axis.format()));
    return labels;
}

// Divides the length of the axis among its labels and compares each label with its share. The
// share is taken from the plot area, so the chart must have been laid out.
void checkAxis(Collector& out, const QChartView& view, QAbstractAxis& axis) {
    if (!axis.isVisible() || !axis.labelsVisible())
        return;
    const QRectF plot = view.chart()->plotArea();
    const bool across = axis.orientation() == Qt::Horizontal;
    const QFontMetrics fm(axis.labelsFont());
    // True for labels that stand upright, at 90, -90 or 270 degrees.
    const bool turned = std::abs(axis.labelsAngle()) % 180 == 90;
    const auto measure = [&](const QString& label) {
        // Labels side by side compete for width. Upright ones on a horizontal axis, and those
        // above each other on a vertical one, compete by the height of a line.
        return (across && !turned) ? fm.horizontalAdvance(label) : fm.height();
    };
    const double length = across ? plot.width() : plot.height();
    QStringList labels;
    int slots = 0;
    if (auto* bars = qobject_cast<QBarCategoryAxis*>(&axis)) {
        labels = bars->categories();
        // Each category has a stretch of its own, so there are as many shares as labels.
        slots = static_cast<int>(labels.size());
    } else if (const auto* values = qobject_cast<const QValueAxis*>(&axis)) {
        labels = valueLabels(*values);
        // Ticks sit at the ends of the gaps, so there is one share fewer than labels: five ticks
        // on 400 px leave 100 px each.
        slots = static_cast<int>(labels.size()) - 1;
    } else if (const auto* times = qobject_cast<const QDateTimeAxis*>(&axis)) {
        labels = dateTimeLabels(*times);
        slots = static_cast<int>(labels.size()) - 1;
    } else if (auto* ranges = qobject_cast<QCategoryAxis*>(&axis)) {
        labels = ranges->categoriesLabels();
        slots = static_cast<int>(labels.size());
    }
    // Also covers kinds of axis not handled above, and keeps the division below from having a zero
    // divisor.
    if (slots <= 0)
        return;
    const int room = static_cast<int>(length / slots);
    const QString part = QStringLiteral(" axis ") + (across ? u'x' : u'y');
    for (const QString& label : labels)
        out.addWidth(view, part, label, measure(label), room);
}

// Bar labels sit on their bars; a label wider than its bar runs into its neighbours.
void checkBarLabels(Collector& out, const QChartView& view, const QAbstractBarSeries& series) {
    if (!series.isLabelsVisible() || series.count() == 0)
        return;
    const QRectF plot = view.chart()->plotArea();
    int categories = 0;
    // Sets may differ in length; the longest one decides how many groups of bars share the plot.
    for (const QBarSet* set : series.barSets())
        categories = std::max(categories, static_cast<int>(set->count()));
    if (categories == 0)
        return;
    const bool stacked = qobject_cast<const QStackedBarSeries*>(&series) ||
                         qobject_cast<const QPercentBarSeries*>(&series);
    // Stacked bars stand on one another and have the full width of the group, while others divide
    // it among the sets.
    const int across = stacked ? 1 : static_cast<int>(series.count());
    // With a plot of 600 px, six categories, a bar width of 0.5 and two sets side by side, each
    // bar has 600 / 6 * 0.5 / 2 = 25 px.
    const int room = static_cast<int>(plot.width() / categories * series.barWidth() / across);
    for (const QBarSet* set : series.barSets()) {
        const QFontMetrics fm(set->labelFont());
        for (int i = 0; i < set->count(); ++i) {
            // Without a format the label is the bare value, so the placeholder alone stands in for
            // it.
            QString label =
                series.labelsFormat().isEmpty() ? QStringLiteral("@value") : series.labelsFormat();
            label.replace(QStringLiteral("@value"), QString::number(set->at(i)));
            out.add(view, QStringLiteral(" bar label ") + set->label(), label,
                    fm.horizontalAdvance(label), room);
        }
    }
}

// What the chart really drew: its texts are items of its scene, shortened with an ellipsis where
// the chart found no room, and items of one view that overlap hide each other.
void checkChartItems(Collector& out, const QChartView& view) {
    // A text already seen and its place in the scene, kept for comparison with the texts that
    // follow.
    struct Drawn {
        QString text;
        QRectF where;
    };
    std::vector<Drawn> drawn;
    for (const QGraphicsItem* item : view.scene()->items()) {
        if (!item->isVisible())
            continue;
        QString text;
        if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item))
            text = rich->toPlainText();
        else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            text = simple->text();
        if (text.trimmed().isEmpty())
            continue;
        // The need of 1 against a room of 0 only makes add() keep the finding; the true width of
        // the full text cannot be told from the shortened one. Three plain dots at the end count
        // like the ellipsis character.
        if (text.contains(ellipsis) || text.endsWith(QStringLiteral("...")))
            out.add(view, QStringLiteral(" drawn text"), text, 1, 0);
        // Items have coordinates of their own, so they are compared in those of the scene. A
        // turned text is represented by the upright rectangle around it.
        const QRectF where = item->mapToScene(item->boundingRect()).boundingRect();
        // Compares with earlier texts only, so each pair is looked at once and no text meets
        // itself.
        for (const Drawn& other : drawn) {
            const QRectF common = where & other.where;
            // A pixel of the fonts' air may touch; more is two texts over each other.
            if (common.width() > 2 && common.height() > 2)
                out.add(view, QStringLiteral(" overlaps \"%1\"").arg(other.text), text,
                        static_cast<int>(common.width()), 0);
        }
        drawn.push_back({text, where});
    }
}

void checkChart(Collector& out, const QChartView& view) {
    if (!view.chart())
        return;
    // Looks first at what was drawn and then reckons the axis and bar labels from the plot area,
    // which can find a tight label that was drawn without an ellipsis.
    checkChartItems(out, view);
    for (QAbstractAxis* axis : view.chart()->axes())
        checkAxis(out, view, *axis);
    for (const QAbstractSeries* series : view.chart()->series())
        if (const auto* bars = qobject_cast<const QAbstractBarSeries*>(series))
            checkBarLabels(out, view, *bars);
}

void checkWidget(Collector& out, const QWidget& w) {
    const QSize cut = cutByParents(w, out.root);
    // The order matters for headers: a QHeaderView is also a QAbstractItemView and would end up in
    // checkCells if that were asked first.
    if (const auto* label = qobject_cast<const QLabel*>(&w))
        checkLabel(out, *label, cut);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&w))
        checkButton(out, *button, cut);
    else if (const auto* tabs = qobject_cast<const QTabBar*>(&w))
        checkTabBar(out, *tabs);
    else if (const auto* header = qobject_cast<const QHeaderView*>(&w))
        checkHeader(out, *header, cut);
    else if (const auto* chart = qobject_cast<const QChartView*>(&w))
        checkChart(out, *chart);
    else if (const auto* view = qobject_cast<const QAbstractItemView*>(&w))
        checkCells(out, *view);
    if (const auto* box = qobject_cast<const QGroupBox*>(&w))
        checkGroupBox(out, *box, cut);
}

} // namespace

// The path, the part and the text all appear in this one line, and clippedTextsExcept searches it,
// so a change of wording can break lists of allowed texts.
QString ClippedText::describe() const {
    return QStringLiteral("%1: \"%2\" needs %3 px, has %4 px").arg(where, text).arg(need).arg(room);
}

QList<ClippedText> clippedTexts(const QWidget& root) {
    Collector out(root);
    // A window that is not shown gives an empty list, which looks the same as one where everything
    // fits. Callers have to show it first.
    if (!root.isVisible())
        return out.found;
    // findChildren does not return the root itself, so it is checked apart.
    checkWidget(out, root);
    // A window of its own among the children (a tool window, a dialog) has its own room and
    // is checked on its own.
    for (const QWidget* w : root.findChildren<QWidget*>())
        if (w->isVisible() && w->window() == root.window())
            checkWidget(out, *w);
    return out.found;
}

// Drops a finding when its description contains one of the allowed strings. Since the path names
// the parents, naming a parent allows everything below it; QLabel#name also matches QLabel#name2.
QList<ClippedText> clippedTextsExcept(const QWidget& root, const QStringList& allowed) {
    QList<ClippedText> left;
    for (const ClippedText& c : clippedTexts(root)) {
        const QString d = c.describe();
        if (std::none_of(allowed.begin(), allowed.end(),
                         [&](const QString& a) { return d.contains(a); }))
            left.append(c);
    }
    return left;
}

// Text widths depend on the font, so a fixed family and size keep the results comparable between
// machines. The style hint guides the choice of a substitute where the family is not installed.
void pinCheckFont(QApplication& app) {
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
}

// One finding per line, for the message of a failed test; an empty list gives an empty string.
QString describeAll(const QList<ClippedText>& clipped) {
    QStringList lines;
    for (const ClippedText& c : clipped)
        lines.append(c.describe());
    return lines.join(u'\n');
}
