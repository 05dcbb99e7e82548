#pragma once

#include <QString>

class DeviceTree;
class TLanguage;
class TreeDialogs;

// The device tree in the system setup file "ZV2XSystemSetup.zvw" of the shared data folder:
// one section per node, listed in display order in [DeviceIndex] as Dev0001, Dev0002, ... with
// "End" behind the last. Central controls, zones, buildings and devices are each written as what
// they are, wherever they hang; the root and the placeholders are never written.
class SetupTreeFile {
  public:
    SetupTreeFile(const QString& dataFolder, TreeDialogs& dialogs, const TLanguage& language);

    // Replaces the tree with the file's. A missing file gives the root alone. When the file is
    // there but cannot be read, or the data folder cannot be reached, the tree stays as it was
    // and false comes with an error box. Index entries the tree cannot take (no slot left, a
    // CC number outside 1..16, a section that is not there or holds no node) are named in an
    // error box and kept for the next save.
    bool load(DeviceTree& tree);
    // Writes the tree's sections and the index under the file's lock, replacing the file only by
    // a complete new one; every other section and key of the file stays. Refused while two
    // nodes hold one number; an error box says why it was not saved. Marks the tree saved.
    bool save(DeviceTree& tree);

  private:
    bool reachable();
    void fail(int textnumber, const QString& reason);

    QString m_dataFolder;
    TreeDialogs& m_dialogs;
    const TLanguage& m_language;
};
