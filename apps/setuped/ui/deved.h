#pragma once

#include "apps/setuped/devicetree.h"
#include "apps/setuped/ui/propmask.h"
#include "apps/setuped/ui/valueprompt.h"
#include "apps/setuped/ui/widgetdialogs.h"

#include <QDialog>
#include <QString>

#include <memory>

class PlacementKeeper;
class DevTreeView;
class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class TLanguage;

// The tree window: the plant configuration edited as a tree, loaded from the system setup file
// on its first showing and saved with its menu. It shows the DeviceTree and passes the user's
// commands to it; every rule lives there. The tree and its changes live as long as the program,
// whether the window is open or not.
class TDevEd : public QDialog {
    Q_OBJECT

  public:
    // `dialogs` answers the tree's questions in place of the window's own prompt and message
    // boxes (tests script it).
    explicit TDevEd(TLanguage& language, TreeDialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~TDevEd() override;

    // The shared data folder and the plant's headline, from the settings read by the main
    // window.
    void setsettings(const QString& dataFolder, const QString& headline);

    const DeviceTree& tree() const { return m_tree; }
    bool treechanged() const { return m_tree.changed(); }
    TreeDialogs& dialogs() { return *m_dialogs; }

    // Menu Load: asks first when the tree holds unsaved changes.
    void Button5Click();
    // Menu Save. False when it was refused or failed (an error box said why).
    bool Button4Click();

    // Whether the 3D view's navigation window exists, for the live edit link.
    void setgfxview(bool present) {
        m_gfxview = present;
        m_propmask->setgfxview(present);
    }
    bool gfxview() const { return m_gfxview; }

    // The property form of the selected node.
    TPropMask& propmask() { return *m_propmask; }
    // Shows the selected node in the property form and the form beside the tree.
    void showproperties();

    QLineEdit* Edit1; // status line
    DevTreeView* TreeView1;
    QPushButton* Button1; // New CC
    QPushButton* Button2; // New Zone
    QPushButton* Button3; // Delete Device
    QPushButton* Button6; // Expand all
    QPushButton* Button7; // Collapse all
    QPushButton* Button8; // New Building
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Load1;
    QAction* Save1;
    QAction* LoadfromCC1;
    QAction* Print1;
    QAction* Quit1;

  public Q_SLOTS:
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void firstactivation();
    void settexts();
    void refresh(std::optional<SlotIndex> select = std::nullopt);
    void loadtree();
    // Where the value prompt opens: the middle of the tree.
    QPoint promptplace() const;

    TLanguage& m_language;
    TWert m_prompt;
    std::unique_ptr<WidgetDialogs> m_owndialogs;
    TreeDialogs* m_dialogs;
    DeviceTree m_tree;
    QString m_dataFolder;
    QString m_headline;
    bool m_activated = false;
    PlacementKeeper* m_placement = nullptr;
    bool m_gfxview = false;
    std::unique_ptr<TPropMask> m_propmask;
};
