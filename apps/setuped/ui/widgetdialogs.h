#pragma once

#include "apps/setuped/treedialogs.h"

#include <QPoint>

#include <functional>

class QWidget;
class TWert;

// The tree's questions as the user sees them: the value prompt at the place the window names,
// message boxes for errors and questions.
class WidgetDialogs : public TreeDialogs {
  public:
    // `place` gives the prompt's top left corner on the screen at the time it opens.
    WidgetDialogs(QWidget* owner, TWert& prompt, std::function<QPoint()> place);

    std::optional<QString> askvalue(const QString& title, const QString& defaulttext) override;
    void showerror(const QString& text) override;
    bool confirm(const QString& question) override;

  private:
    QWidget* m_owner;
    TWert& m_prompt;
    std::function<QPoint()> m_place;
};
