/*
 * Builds labelled form controls, files each field under its name and keeps captions and list
 * entries as language text numbers. Building leaves the controls without words: settexts later
 * turns the stored numbers into text, and can run again when the language table gives other words.
 * Values arrive by field name through the set methods, which pass over a name that was not
 * registered.
 */
#include "apps/setuped/ui/fieldpanel.h"

#include "shared/services/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

Entries textrange(int first, int last) {
    Entries entries;
    for (int n = first; n <= last; ++n)
        entries.push_back({n, {}});
    return entries;
}

Entries fixedentries(std::initializer_list<const char*> texts) {
    Entries entries;
    for (const char* text : texts)
        entries.push_back({-1, QString::fromLatin1(text)});
    return entries;
}

Entries operator+(Entries a, const Entries& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QString FieldPanel::text(const Caption& caption) const {
    // A negative number marks fixed text, so the language table is not asked. Otherwise the suffix
    // follows the language text: number 12 with suffix ":" gives text 12 and a colon.
    if (caption.text < 0)
        return caption.fixed;
    return m_language.gettext(caption.text) + caption.fixed;
}

QComboBox* FieldPanel::combo(QFormLayout* form, const QString& name, const Caption& label,
                             const Entries& entries) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    auto* title = new QLabel;
    form->addRow(title, box);
    // The title label stays empty until settexts reaches this record.
    m_captions.push_back({title, label});
    // Lists without entries of their own are filled per node.
    if (!entries.empty())
        m_lists.push_back({box, entries});
    m_fields.insert(name, box);
    return box;
}

QLineEdit* FieldPanel::edit(QFormLayout* form, const QString& name, const Caption& label) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    auto* title = new QLabel;
    form->addRow(title, field);
    m_captions.push_back({title, label});
    m_fields.insert(name, field);
    return field;
}

QCheckBox* FieldPanel::check(QWidget* parent, const QString& name, const Caption& label) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    m_captions.push_back({box, label});
    m_fields.insert(name, box);
    return box;
}

void FieldPanel::caption(QWidget* widget, const Caption& label) {
    m_captions.push_back({widget, label});
}

void FieldPanel::tabcaption(QWidget* page, const Caption& label) {
    m_captions.push_back({page, label});
}

void FieldPanel::settexts() {
    for (const CaptionSpec& spec : m_captions) {
        const QString caption = text(spec.caption);
        // A widget of none of these three types is taken for a tab page. A QTabWidget keeps its
        // pages in an inner stacked widget, so the tab widget is the page's grandparent, and the
        // page must have been added to it before its caption can show.
        if (auto* label = qobject_cast<QLabel*>(spec.widget))
            label->setText(caption);
        else if (auto* box = qobject_cast<QCheckBox*>(spec.widget))
            box->setText(caption);
        else if (auto* group = qobject_cast<QGroupBox*>(spec.widget))
            group->setTitle(caption);
        else if (auto* tabs = qobject_cast<QTabWidget*>(
                     spec.widget->parentWidget() ? spec.widget->parentWidget()->parentWidget()
                                                 : nullptr))
            tabs->setTabText(tabs->indexOf(spec.widget), caption);
    }
    for (const ListSpec& list : m_lists) {
        QStringList entries;
        for (const Caption& entry : list.entries)
            entries.append(text(entry));
        // clear() drops the selection, so the index is kept and set again. An index past the new
        // end becomes -1, which selects nothing.
        const int selected = list.box->currentIndex();
        list.box->clear();
        list.box->addItems(entries);
        list.box->setCurrentIndex(selected < list.box->count() ? selected : -1);
    }
}

void FieldPanel::setentry(const QString& name, int entry) {
    // In a list of five entries the valid indexes are 0 to 4; entry 5 or above clears the
    // selection.
    if (auto* box = get<QComboBox>(name))
        box->setCurrentIndex(entry < box->count() ? entry : -1);
}

void FieldPanel::settext(const QString& name, const QString& text) {
    if (QWidget* field = m_fields.value(name)) {
        if (auto* box = qobject_cast<QComboBox*>(field)) {
            // Dropping the selection also empties the edit text of an editable list, so it has to
            // come before setEditText.
            box->setCurrentIndex(-1);
            if (box->isEditable())
                box->setEditText(text);
        } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
            line->setText(text);
        }
    }
}

void FieldPanel::setcheck(const QString& name, bool on) {
    if (auto* box = get<QCheckBox>(name))
        box->setChecked(on);
}

void FieldPanel::setlist(const QString& name, const QStringList& entries, int selected) {
    if (auto* box = get<QComboBox>(name)) {
        box->clear();
        box->addItems(entries);
        box->setCurrentIndex(selected);
    }
}
