#pragma once

#include <QString>

#include <optional>

// What the device tree asks the user and tells him, apart from its status line. The tree window
// answers with the value prompt and message boxes; tests answer from a script.
class TreeDialogs {
  public:
    virtual ~TreeDialogs() = default;

    // The text the user entered, or nothing when he cancelled the prompt.
    virtual std::optional<QString> askvalue(const QString& title, const QString& defaulttext) = 0;
    // An error box with an OK button.
    virtual void showerror(const QString& text) = 0;
    // A question; true for yes.
    virtual bool confirm(const QString& question) = 0;
};
