#pragma once

#include "apps/tools/languagetool/displaypreview.h"
#include "apps/tools/languagetool/glyphtable.h"
#include "apps/tools/languagetool/languageeditor.h"
#include "apps/tools/languagetool/languagetoolsettings.h"
#include "apps/tools/languagetool/ui/languagetooldialogs.h"

#include <QWidget>

class LanguageTableModel;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QThread;
class QTimer;

// The language tool's window "TLanguageTool": the main table of all texts with English and the
// chosen language, the detail table of the current text with every language and, for the K72F
// set, the display preview of each; Load, Save, Import, UnDo, ReDo and Compile.
class TLanguageTool : public QWidget {
    Q_OBJECT

  public:
    static constexpr int timerMilliseconds = 500;
    static constexpr int detailValueColumn = 2;
    static constexpr int detailPreviewColumn = 3;

    // `programFolder` holds the glyph file "unifont.hex" and is the working directory until
    // the settings name another. The window asks and tells through file dialogs and message
    // boxes unless given others.
    explicit TLanguageTool(const QString& programFolder, QWidget* parent = nullptr);
    ~TLanguageTool() override;

    void setDialogs(LanguageToolDialogs dialogs) { m_dialogs = std::move(dialogs); }

    LanguageEditor& editor() { return m_editor; }
    const QString& workingDirectory() const { return m_workingDirectory; }
    const QString& currentFile() const { return m_currentFile; }
    bool glyphsLoaded() const { return m_glyphsLoaded; }
    // The preview of a language's text in the detail table as last drawn.
    const PreviewPicture& preview(int language) const;

    QPushButton* Button1; // Load
    QPushButton* Button2; // Save
    QPushButton* Button3; // UnDo
    QPushButton* Button4; // ReDo
    QPushButton* Button5; // Compile
    QPushButton* Button6; // Import
    QComboBox* ComboBox1;
    QRadioButton* RadioButton1; // the PC programs' texts
    QRadioButton* RadioButton2; // the K72F display's texts
    QProgressBar* ProgressBar1;
    QLineEdit* Edit1;
    QTableView* AdvStringGrid1;
    QTableWidget* AdvStringGrid2;
    QTimer* Timer1;

  public Q_SLOTS:
    // Start-up on the first activation; later activations do nothing.
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void ComboBox1Change(int index);
    void RadioButton1Click();
    void Timer1Timer();

  Q_SIGNALS:
    // The glyph file was read (or found missing or damaged) and its message shown.
    void glyphLoadEnded();

  protected:
    void showEvent(QShowEvent* event) override;
    // The settings and the placement are saved; unsaved edits are not asked about.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void startGlyphLoad();
    void glyphLoadFinished();
    bool loadLanguageFile();
    bool saveLanguageFile();
    void takeFile(const QString& path);
    void applyColumnVisibility();
    void detailChanged(int row, int column);
    void detailSelected(int row);
    void mainSelected(const QModelIndex& current);
    void fillDetail();
    void drawPreviews();
    void refreshTables();

    LanguageToolDialogs m_dialogs;
    QString m_programFolder;
    LanguageEditor m_editor;
    LanguageTableModel* m_model;
    QString m_settingsPath;
    QString m_workingDirectory;
    QString m_currentFile;
    bool m_activated = false;
    bool m_fillingDetail = false;

    GlyphTable m_glyphs;
    GlyphLoadProgress m_glyphProgress;
    GlyphLoadResult m_glyphResult = GlyphLoadResult::NotAvailable;
    QThread* m_glyphThread = nullptr;
    QTimer* m_progressTimer;
    bool m_glyphsLoaded = false;
    std::array<PreviewPicture, languageCount> m_previews;
};
