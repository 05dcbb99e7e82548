#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;

// The splash window TMain: the picture with the headline, the version and the start-up status,
// borderless and dragged with the left mouse button. It is hidden once the front-end bar shows.
class TMain : public QWidget {
    Q_OBJECT

  public:
    explicit TMain(QWidget* parent = nullptr);

    void setHeadline(const QString& text);
    void setStatus(const QString& text);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void centre(QLabel* label);

    QPoint m_grab;
};
