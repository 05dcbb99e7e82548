#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TLanguage;

// The about window TAbout: the picture, the headline, the version and the copyright years.
class TAbout : public QDialog {
    Q_OBJECT

  public:
    explicit TAbout(TLanguage& language, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void centre(QWidget* control);

    TLanguage& m_language;
};
