#pragma once

#include "apps/setuped/devicetree.h"
#include "shared/model/deviceid.h"
#include "shared/services/language.h"
#include "tests/setuped/scripteddialogs.h"

#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>

// The language of the program folder, loaded once, so that messages read as the user sees them.
inline const TLanguage& testLanguage() {
    static TLanguage* language = [] {
        auto* loaded = new TLanguage;
        loaded->setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        loaded->loadlanguage(0);
        return loaded;
    }();
    return *language;
}

// A device tree with scripted dialogs and short ways to build a plant and look at it.
class TreeFixture : public ::testing::Test {
  protected:
    // The slot of the first node in display order with that text.
    SlotIndex slot(const QString& text) const {
        for (SlotIndex s : tree.displayorder())
            if (tree.nodetext(s).trimmed() == text)
                return s;
        throw std::runtime_error("no node " + text.toStdString());
    }
    // The n-th placeholder below the node.
    SlotIndex nc(SlotIndex parent, int n = 0) const {
        for (SlotIndex s : tree.children(parent))
            if (tree.isplaceholder(s) && n-- == 0)
                return s;
        throw std::runtime_error("no placeholder");
    }
    SlotIndex addcc(int number) {
        dialogs.answer({QByteArray::number(number).constData()});
        return tree.newcc().value();
    }
    SlotIndex addzone(SlotIndex cc, int number) {
        dialogs.answer({QByteArray::number(number).constData()});
        return tree.newzone(cc).value();
    }
    // Gives a placeholder a device type and a number.
    SlotIndex adddevice(SlotIndex placeholder, uint8_t typ, int number) {
        dialogs.answer({QByteArray::number(number).constData()});
        EXPECT_TRUE(tree.changetype(placeholder, typ));
        return placeholder;
    }
    zvdevice record(SlotIndex s) const { return tree.getdevice(slotnumber(s)).record; }

    // The tree as text: each node's text, ":" and its output for the nodes that hang on an
    // output, and its children in brackets.
    QString outline(SlotIndex s = rootSlot) const {
        const zvdevice r = tree.getdevice(slotnumber(s)).record;
        QString text = tree.nodetext(s).trimmed();
        if (tree.level(s) >= 3 && r.dir < 16)
            text += u':' + QString::number(r.dir);
        QStringList below;
        for (SlotIndex c : tree.children(s))
            below.append(outline(c));
        if (!below.isEmpty())
            text += u'[' + below.join(u' ') + u']';
        return text;
    }

    ScriptedDialogs dialogs;
    DeviceTree tree{dialogs, testLanguage()};
};
