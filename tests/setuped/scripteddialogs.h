#pragma once

#include "apps/setuped/treedialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Answers the tree's questions from a script and records what was asked and said. A prompt
// with no answer left is cancelled, so a test never loops on a prompt.
class ScriptedDialogs : public TreeDialogs {
  public:
    std::deque<std::optional<QString>> answers; // nothing: Cancel
    std::deque<bool> confirmations;             // none left: no
    QStringList titles;
    QStringList defaults;
    QStringList errors;
    QStringList questions;

    void answer(std::initializer_list<const char*> texts) {
        for (const char* text : texts)
            answers.emplace_back(QString::fromUtf8(text));
    }

    std::optional<QString> askvalue(const QString& title, const QString& defaulttext) override {
        titles.append(title);
        defaults.append(defaulttext);
        if (answers.empty() || !answers.front()) {
            if (!answers.empty())
                answers.pop_front();
            return std::nullopt;
        }
        const QString next = *answers.front();
        answers.pop_front();
        return next;
    }
    void showerror(const QString& text) override { errors.append(text); }
    bool confirm(const QString& question) override {
        questions.append(question);
        if (confirmations.empty())
            return false;
        const bool yes = confirmations.front();
        confirmations.pop_front();
        return yes;
    }
};
