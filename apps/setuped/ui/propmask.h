#pragma once

#include "apps/setuped/liveeditlink.h"
#include "apps/setuped/propertyedits.h"
#include "apps/setuped/ui/propdialogs.h"
#include "apps/setuped/ui/recordpages.h"
#include "shared/link/gfxeditfiles.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class TLanguage;

// The property window beside the device tree: the header of the selected node, the page of its
// type and its 3D page. The edits go through PropertyEdits into the tree at the moment they are
// made; filling the window from a node never runs them. The live edit link with the 3D view
// runs while the window is shown.
class TPropMask : public QDialog {
    Q_OBJECT

  public:
    using Clock = std::function<LiveEditLink::Milliseconds()>;

    // `dialogs` answers the device-number prompt, `propdialogs` the colour and picture dialogs
    // (nullptr: Qt's own), `clock` drives the live edit link (steady clock when empty).
    TPropMask(DeviceTree& tree, TreeDialogs& dialogs, const TLanguage& language,
              PropDialogs* propdialogs = nullptr, Clock clock = {}, QWidget* parent = nullptr);
    ~TPropMask() override;

    // The local data directory (live edit files) and the shared data folder (floor pictures).
    void setfolders(const QString& localdir, const QString& dbdir);

    void ShowNodeProperties(const CachedDevice& record);
    void setgfxview(bool present) { m_link.setgfxview(present); }

    // The tree editor's side: redraw the tree (selecting the slot), select a device by id,
    // renumber, and close the tree window (Esc).
    std::function<void(std::optional<SlotIndex>)> treechanged;
    std::function<void(uint16_t)> selectdevice;
    std::function<void()> renumber;
    std::function<void()> escape;

    PropertyEdits& edits() { return m_edits; }
    LiveEditLink& link() { return m_link; }
    RecordPages& pages() { return m_pages; }
    int typepage() const { return m_typepage; }
    bool graphicsstays() const { return m_graphicsstays; }

    QLineEdit* Edit1;     // central control
    QLineEdit* Edit2;     // zone
    QLineEdit* Edit3;     // device number
    QComboBox* ComboBox1; // device type
    QTabWidget* PageControl1;
    // The 3D page.
    QCheckBox* CheckBox64; // display device in graphics
    std::array<QLineEdit*, 3> positionEdits{};
    std::array<QLineEdit*, 3> rotationEdits{};
    std::array<QLineEdit*, 3> waypointEdits{};
    std::array<QLineEdit*, 3> pointEdits{};
    QTableWidget* AdvStringGrid1 = nullptr; // waypoints
    QTableWidget* AdvStringGrid2 = nullptr; // points
    std::array<QCheckBox*, 8> tsBoxes{};
    QLineEdit* LabeledEdit23; // zone colour
    QLineEdit* LabeledEdit3;  // name
    QCheckBox* CheckBox45;    // use name
    QCheckBox* CheckBox70;    // use floor picture
    QLabel* Image1;           // floor picture
    QPushButton* Button2;     // load floor picture
    QComboBox* ComboBox73;    // step

    // The user's actions, as the controls run them.
    void PageControl1Change(int picked);
    void AdvStringGrid1ClickCell(int column, int row);
    void AdvStringGrid2ClickCell(int column, int row);
    // The mouse over a grid repeats the last click on it.
    void AdvStringGrid1MouseMove();
    void AdvStringGrid2MouseMove();
    void LabeledEdit23Click();
    void Button2Click();
    void ComboBox73Change();
    int step() const { return m_step; }
    // A waypoint column dragged to another place: the waypoints take the grid's new order.
    void AdvStringGrid1ColumnMoved();
    // The wheel steps the coordinate edit that has the focus; false when none has it.
    bool FormMouseWheel(int delta);

    // The twelve coordinate edits, each with its up-down buttons.
    enum class Coordinates : uint8_t { Position, Rotation, Waypoint, Point };
    struct CoordinateEdit {
        Coordinates group;
        size_t axis;
    };
    QLineEdit* coordinatefield(CoordinateEdit edit) const;
    QToolButton* updownbutton(CoordinateEdit edit, bool up) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    QWidget* buildgfxpage();
    void settexts();
    void showpage(uint8_t typ);
    void showheader();
    void showoutputs();
    void showfloorpicture();
    void showgfx();
    void showpoint();
    void showcolour();
    void showwaypoints();
    void focuscell(QTableWidget* grid, QLineEdit* edit, int column, int row);
    QWidget* coordinategroup(const QString& object, Coordinates group,
                             std::array<QLineEdit*, 3>& edits);
    std::optional<CoordinateEdit> coordinateedit(const QObject* widget) const;
    void coordinatechanged(CoordinateEdit edit, const QString& text);
    int storedcoordinate(CoordinateEdit edit) const;
    void entercoordinate(CoordinateEdit edit, int value);
    void updownclick(CoordinateEdit edit, bool up);
    void ComboBox1Change();
    void changedevnr();
    void outputchanged(bool fromdiverter);
    void distancechanged(bool fromdiverter);
    LiveEditLink::Milliseconds now() const;

    const TLanguage& m_language;
    TreeDialogs& m_dialogs;
    std::unique_ptr<PropDialogs> m_owndialogs;
    PropDialogs* m_propdialogs;
    DeviceTree& m_tree;
    PropertyEdits m_edits;
    RecordPages m_pages;
    std::unique_ptr<GfxEditFiles> m_files;
    QString m_dbdir;
    LiveEditLink m_link;
    Clock m_clock;
    QTimer* m_linktimer;
    int m_typepage = 0;
    bool m_graphicsstays = false;
    bool m_filling = false;
    bool m_activated = false;
    // The last clicked cells of the two grids; the waypoint grid's column is the selected
    // waypoint plus one.
    int m_waypointrow = 1;
    int m_pointcolumn = 1;
    int m_pointrow = 1;
    int m_step = 1;
    QWidget* m_gfxpage = nullptr;
    std::array<std::array<QToolButton*, 2>, 12> m_updown{};
};
