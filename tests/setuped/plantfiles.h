#pragma once

#include "apps/setuped/devicetree.h"
#include "apps/setuped/setuptreefile.h"
#include "tests/setuped/scripteddialogs.h"

#include <QString>

#include <stdexcept>

class TLanguage;

// The small plant the window tests and screenshots show, saved into the setup file of the data
// folder: CC1 with zone 1 and a two-way diverter carrying station S3 on output 0, CC2 with zone
// 2 and station S5, and building 1.
inline void saveSmallPlant(const QString& dataFolder, const TLanguage& language) {
    ScriptedDialogs dialogs;
    DeviceTree tree(dialogs, language);
    dialogs.answer({"1", "1", "1", "3", "2", "2", "5", "1"});
    const SlotIndex cc1 = *tree.newcc();
    const SlotIndex zone1 = *tree.newzone(cc1);
    const SlotIndex diverter = tree.children(zone1).front();
    tree.changetype(diverter, 12);
    tree.changetype(tree.children(diverter).front(), 20);
    const SlotIndex cc2 = *tree.newcc();
    const SlotIndex zone2 = *tree.newzone(cc2);
    tree.changetype(tree.children(zone2).front(), 20);
    tree.newbuilding();
    if (!dialogs.answers.empty() || !SetupTreeFile(dataFolder, dialogs, language).save(tree))
        throw std::runtime_error("the small plant was not saved");
}
