#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;
class TLanguage;

// One entry of a list or a caption: a language text with an optional suffix, or a fixed text.
struct Caption {
    int text = -1; // -1: the fixed text alone
    QString fixed; // the suffix behind a language text, or the whole fixed text
};
using Entries = std::vector<Caption>;

// Language texts first..last in order.
Entries textrange(int first, int last);
Entries fixedentries(std::initializer_list<const char*> texts);
Entries operator+(Entries a, const Entries& b);

// The labelled controls of the property form's pages, kept by field name so that the pages are
// filled by name, with their captions and lists set again from the language table on every
// showing.
class FieldPanel {
  public:
    explicit FieldPanel(const TLanguage& language) : m_language(language) {}

    QComboBox* combo(QFormLayout* form, const QString& name, const Caption& label,
                     const Entries& entries);
    QLineEdit* edit(QFormLayout* form, const QString& name, const Caption& label);
    QCheckBox* check(QWidget* parent, const QString& name, const Caption& label);
    // A caption set from the language table, on a widget that has setText or setTitle.
    void caption(QWidget* widget, const Caption& label);
    void tabcaption(QWidget* page, const Caption& label);

    void settexts();

    void setentry(const QString& name, int entry);
    // Text in place of an entry, for an editable list.
    void settext(const QString& name, const QString& text);
    void setcheck(const QString& name, bool on);
    void setlist(const QString& name, const QStringList& entries, int selected);

    template <typename T> T* get(const QString& name) const {
        return static_cast<T*>(m_fields.value(name));
    }
    // Every control of the panel, for making them read-only.
    QList<QWidget*> fields() const { return m_fields.values(); }

    QString text(const Caption& caption) const;

  private:
    struct ListSpec {
        QComboBox* box;
        Entries entries;
    };
    struct CaptionSpec {
        QWidget* widget;
        Caption caption;
    };

    const TLanguage& m_language;
    QHash<QString, QWidget*> m_fields;
    std::vector<ListSpec> m_lists;
    std::vector<CaptionSpec> m_captions;
};
