/*
 * Turns script text into a list of steps, line by line, and gives up at the first line it cannot
 * read. parseScript strips the comment and splits the rest into words, then parseStep picks a
 * parser by the first word, and that parser returns a complete step or nothing. No state passes
 * from one line to the next: a line selection or a missing zone is only recorded in its step, for
 * the code that runs the script to apply.
 */
#include "tests/plantsim/simscript.h"

#include <QByteArrayList>

namespace {

// Accepts 0 to max inclusive. "0x1F" gives 31 and "010" gives ten, not eight; "0X1F" is refused
// because the prefix test is case-sensitive.
std::optional<int> number(const QByteArray& text, int max) {
    bool ok = false;
    const int value = text.startsWith("0x") ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    if (!ok || value < 0 || value > max)
        return std::nullopt;
    return value;
}

std::optional<uint8_t> byteValue(const QByteArray& text) {
    const std::optional<int> value = number(text, 255);
    return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
}

// Reads "name=value" options; false when the word is none of them or its value is bad.
bool readOption(const QByteArray& word, ScriptStep& step) {
    const qsizetype eq = word.indexOf('=');
    if (eq < 0)
        return false;
    const QByteArray name = word.left(eq);
    const QByteArray value = word.mid(eq + 1);
    if (name == "fault") {
        const std::optional<LineFault> fault = lineFaultByName(value);
        if (fault)
            step.fault = *fault;
        return fault.has_value();
    }
    const std::optional<uint8_t> byte = byteValue(value);
    if (!byte)
        return false;
    if (name == "kind")
        step.telegram.kind = *byte;
    else if (name == "zone") {
        step.telegram.zone = *byte;
        // Cleared even for zone=0, which would otherwise look the same as a telegram without a
        // zone.
        step.ownZone = false;
    } else
        return false;
    return true;
}

std::optional<ScriptStep> parseTelegram(const QByteArrayList& words) {
    ScriptStep step;
    step.op = ScriptStep::Op::telegram;
    step.telegram.kind = canKindNormal;
    QList<uint8_t> fields;
    // Options and ext may stand anywhere among the numbers; only plain numbers are collected, so
    // their order alone decides which field each one fills.
    for (qsizetype k = 1; k < words.size(); ++k) {
        const QByteArray& word = words[k];
        if (word == "ext") {
            step.telegram.flags = canFlagExtended;
        } else if (word.contains('=')) {
            if (!readOption(word, step))
                return std::nullopt;
        } else {
            const std::optional<uint8_t> byte = byteValue(word);
            if (!byte)
                return std::nullopt;
            fields.append(*byte);
        }
    }
    // Sender, receiver and command are required, data is not. "telegram 1 2 0x10 5 6" collects
    // five fields, giving length 2 and data 5, 6. The upper limit keeps the index in the copy
    // below under canMaxDataLength.
    if (fields.size() < 3 || fields.size() > 3 + canMaxDataLength)
        return std::nullopt;
    step.telegram.sender = fields[0];
    step.telegram.receiver = fields[1];
    step.telegram.command = fields[2];
    step.telegram.length = static_cast<uint8_t>(fields.size() - 3);
    for (qsizetype k = 3; k < fields.size(); ++k)
        step.telegram.data[k - 3] = fields[k];
    return step;
}

std::optional<ScriptStep> parseHex(const QByteArrayList& words) {
    ScriptStep step;
    step.op = ScriptStep::Op::hex;
    for (qsizetype k = 1; k < words.size(); ++k) {
        if (!words[k].startsWith("fault=")) {
            // Joined without checking for hex digits, so "hex 01 A2" gives "01A2" and malformed
            // text also reaches the step as written.
            step.pairs += words[k];
            continue;
        }
        const std::optional<LineFault> fault = lineFaultByName(words[k].mid(6));
        if (!fault)
            return std::nullopt;
        step.fault = *fault;
    }
    return step;
}

std::optional<ScriptStep> parseBlock(const QByteArrayList& words) {
    if (words.size() != 5)
        return std::nullopt;
    const std::optional<uint8_t> zone = byteValue(words[1]);
    const std::optional<uint8_t> sender = byteValue(words[2]);
    const std::optional<uint8_t> kind = byteValue(words[3]);
    const QByteArray data = QByteArray::fromHex(words[4]);
    // fromHex skips characters that are not hex digits, so the result is converted back and
    // compared. This also catches an odd digit count: "abc" becomes the bytes 0a bc, whose text
    // "0abc" differs.
    if (!zone || !sender || !kind || data.toHex() != words[4].toLower())
        return std::nullopt;
    ScriptStep step;
    step.op = ScriptStep::Op::block;
    step.block = SimBlock{*zone, *sender, *kind, data};
    return step;
}

std::optional<ScriptStep> parseStep(const QByteArrayList& words) {
    const QByteArray& op = words[0];
    if (op == "telegram")
        return parseTelegram(words);
    if (op == "hex")
        return parseHex(words);
    if (op == "block")
        return parseBlock(words);
    if (words.size() != 2)
        return std::nullopt;
    ScriptStep step;
    // One limit serves all three remaining steps; whether a line of that number exists is not
    // checked here.
    const std::optional<int> value = number(words[1], 1'000'000);
    if (!value)
        return std::nullopt;
    step.value = *value;
    if (op == "line")
        step.op = ScriptStep::Op::selectLine;
    else if (op == "wait")
        step.op = ScriptStep::Op::wait;
    else if (op == "garbage")
        step.op = ScriptStep::Op::garbage;
    else
        return std::nullopt;
    return step;
}

} // namespace

std::optional<QList<ScriptStep>> parseScript(QByteArrayView text, QString* error) {
    QList<ScriptStep> steps;
    const QByteArrayList lines = text.toByteArray().split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        const qsizetype comment = line.indexOf('#');
        if (comment >= 0)
            line.truncate(comment);
        // simplified folds tabs and runs of blanks and drops the carriage return of a CRLF ending,
        // so an empty word appears only for a blank or comment-only line, as the single entry.
        const QByteArrayList words = line.simplified().split(' ');
        if (words.size() == 1 && words[0].isEmpty())
            continue;
        const std::optional<ScriptStep> step = parseStep(words);
        if (!step) {
            // The caller may pass null for error. The message counts lines from 1 and quotes the
            // line with its comment; steps already parsed are discarded.
            if (error)
                *error = QStringLiteral("script line %1 not understood: %2")
                             .arg(n + 1)
                             .arg(QString::fromLatin1(lines[n].trimmed()));
            return std::nullopt;
        }
        steps.append(*step);
    }
    return steps;
}
