#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

// One text that a shown window does not give enough room: where it is (the widget's class and
// object path, with the section, tab or cell), the text, and the pixels it needs and gets.
struct ClippedText {
    QString where;
    QString text;
    int need = 0;
    int room = 0;

    QString describe() const;
};

// Every text in the shown window `root` and its visible children that does not fit its room:
// labels, buttons, check and radio boxes, group box titles, tab texts, header sections, the
// cells in view of item views, and the category and value labels of charts. The widget's own
// font metrics are measured against the room the widget gives the text, so an elided text
// counts as clipped.
QList<ClippedText> clippedTexts(const QWidget& root);

// The clipped texts whose description contains none of the `allowed` fragments; each fragment
// names one place a fixed width cannot hold its text by design.
QList<ClippedText> clippedTextsExcept(const QWidget& root, const QStringList& allowed);

// Pins the application font, so that what fits does not depend on the fonts of the machine.
void pinCheckFont(QApplication& app);

// The list as lines, for a test's failure message.
QString describeAll(const QList<ClippedText>& clipped);
