#pragma once

#include "shared/services/language.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The language chooser: shown modally at start-up when no language is set, and from the
// settings dialog. Callers learn from TLanguage::isloaded whether a language was confirmed and
// read it with TLanguage::getlanguage.
class LanguageChooser : public QDialog {
    Q_OBJECT

  public:
    explicit LanguageChooser(TLanguage& language = TLanguage::instance(),
                             QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void confirm();

    TLanguage& m_language;
    QLabel* m_picture;
    QComboBox* m_list;
    QPushButton* m_ok;
};
