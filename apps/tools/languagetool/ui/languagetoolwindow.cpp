/*
 * Builds the language tool's window and turns its clicks, selections and cell edits into calls on
 * m_editor, which holds the texts, the selection and the histories. After a change the tables,
 * buttons and large text field are read afresh from the editor, mostly through refreshTables or
 * its parts. Start-up waits for the first show, when FormActivate reads the settings, starts the
 * glyph thread and offers a file to load. m_fillingDetail marks the window's own writes to the
 * detail table, so that they are not taken for user edits, and m_glyphsLoaded holds previews back
 * until the thread has ended.
 */
#include "apps/tools/languagetool/ui/languagetoolwindow.h"

#include "apps/tools/languagetool/languagecompiler.h"
#include "apps/tools/languagetool/languagefile.h"
#include "apps/tools/languagetool/ui/languagetablemodel.h"
#include "platform/zvpath.h"
#include "shared/model/zvbasic.h"
#include "shared/services/formini.h"
#include "shared/services/ui/colorconvert.h"
#include "shared/services/ui/formplacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLanguageTool, "zelva.languagetool", QtWarningMsg)

namespace {

const QString glyphFileName = QStringLiteral("unifont.hex");
const QString caption = QStringLiteral("Zelva 2.0 Language-Tool   ");
const QString importQuestion = QStringLiteral("Import selected language... !");
const QString previewHeader = QStringLiteral("K72-Display:");

constexpr int numberWidth = 54;
constexpr int locationWidth = 200;
constexpr int languageWidth = 300;
constexpr int testWidth = 40;
// The preview column is wide enough for a text of 59 narrow characters.
constexpr std::array<int, 4> detailWidths{60, 26, 300, 480};
constexpr int progressPollMilliseconds = 50;
constexpr QSize defaultSize{1600, 900};
// The detail table at its full width, previews included; the main table takes the rest.
constexpr int detailTableWidth = 890;

QFont gridFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

QFont textFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(37);
    return font;
}

// A mono image stores colour indexes, so index 0 is set to white and 1 to black. A new QImage has
// undefined content, hence the fill before the set pixels are drawn.
QPixmap previewPixmap(const PreviewPicture& picture) {
    QImage image(PreviewPicture::width, PreviewPicture::height, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < PreviewPicture::height; ++y)
        for (int x = 0; x < PreviewPicture::width; ++x)
            if (picture.pixel(x, y))
                image.setPixel(x, y, 1);
    return QPixmap::fromImage(image);
}

} // namespace

// Only builds the controls. Whatever reads settings, starts the glyph thread or opens a dialog
// waits for FormActivate.
TLanguageTool::TLanguageTool(const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dialogs(standardDialogs(this)),
      m_programFolder(zvpath::folder(programFolder)),
      m_model(new LanguageTableModel(m_editor, this)), m_workingDirectory(m_programFolder),
      m_progressTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("LanguageTool"));
    buildControls();
    resize(defaultSize);
}

TLanguageTool::~TLanguageTool() {
    // The thread writes into members of this object, so it must have ended before they are
    // destroyed. The stop flag asks it to finish early and wait() blocks until it has. After a
    // normal end glyphLoadFinished has already cleared the pointer.
    if (m_glyphThread) {
        m_glyphProgress.stop = true;
        m_glyphThread->wait();
        delete m_glyphThread;
    }
}

// Creates the controls first and connects their signals last. Filling the chooser and the detail
// table emits change signals, which would otherwise reach handlers while controls are still
// missing.
void TLanguageTool::buildControls() {
    Button1 = new QPushButton(QStringLiteral("Load"), this);
    Button2 = new QPushButton(QStringLiteral("Save"), this);
    Button6 = new QPushButton(QStringLiteral("Import"), this);
    Button3 = new QPushButton(QStringLiteral("UnDo"), this);
    Button4 = new QPushButton(QStringLiteral("ReDo"), this);
    Button5 = new QPushButton(QStringLiteral("Compile"), this);
    ComboBox1 = new QComboBox(this);
    for (int language = 0; language < chooserLanguageCount; ++language)
        ComboBox1->addItem(chooserName(language));
    auto* textsFor = new QGroupBox(QStringLiteral("Texts for"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("Zelva"), textsFor);
    RadioButton2 = new QRadioButton(QStringLiteral("K72F"), textsFor);
    auto* radios = new QHBoxLayout(textsFor);
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    ProgressBar1 = new QProgressBar(this);
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    Edit1->setFont(textFont());

    AdvStringGrid1 = new QTableView(this);
    AdvStringGrid1->setModel(m_model);
    AdvStringGrid1->setFont(gridFont());
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(18);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
    AdvStringGrid1->setColumnWidth(numberColumn, numberWidth);
    AdvStringGrid1->setColumnWidth(locationColumn, locationWidth);
    for (int column = englishColumn; column <= lastLanguageColumn; ++column)
        AdvStringGrid1->setColumnWidth(column, languageWidth);
    AdvStringGrid1->setColumnWidth(testColumn, testWidth);

    AdvStringGrid2 =
        new QTableWidget(LanguageEditor::detailRowCount, int(detailWidths.size()), this);
    AdvStringGrid2->setFont(gridFont());
    AdvStringGrid2->horizontalHeader()->hide();
    AdvStringGrid2->verticalHeader()->hide();
    AdvStringGrid2->verticalHeader()->setDefaultSectionSize(20);
    AdvStringGrid2->setIconSize(QSize(PreviewPicture::width, PreviewPicture::height));
    for (std::size_t column = 0; column < detailWidths.size(); ++column)
        AdvStringGrid2->setColumnWidth(int(column), detailWidths[column]);
    // Every cell gets an item here, so later code can use item(row, column) without checking for
    // null.
    for (int row = 0; row < LanguageEditor::detailRowCount; ++row)
        for (int column = 0; column < int(detailWidths.size()); ++column)
            AdvStringGrid2->setItem(row, column, new QTableWidgetItem);
    // The copy of English is the editor's own; languages 30 and 31 have no name and are never
    // shown.
    for (int row = languageColumn(chooserLanguageCount);
         row <= LanguageEditor::detailEnglishCopyRow; ++row)
        AdvStringGrid2->setRowHidden(row, true);

    Timer1 = new QTimer(this);
    Timer1->setInterval(timerMilliseconds);

    auto* buttons = new QHBoxLayout;
    const std::array<QWidget*, 9> controls{Button1, Button2,   Button6,  Button3,     Button4,
                                           Button5, ComboBox1, textsFor, ProgressBar1};
    for (QWidget* control : controls)
        buttons->addWidget(control);
    buttons->addStretch();
    auto* tables = new QSplitter(Qt::Horizontal, this);
    tables->addWidget(AdvStringGrid1);
    tables->addWidget(AdvStringGrid2);
    tables->setStretchFactor(0, 1);
    // At the default width of 1600 the main table starts with 1600 - 890 = 710 pixels.
    tables->setSizes({defaultSize.width() - detailTableWidth, detailTableWidth});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Edit1);
    layout->addWidget(tables, 1);

    connect(Button1, &QPushButton::clicked, this, &TLanguageTool::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TLanguageTool::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TLanguageTool::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TLanguageTool::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TLanguageTool::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TLanguageTool::Button6Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TLanguageTool::ComboBox1Change);
    // Switching the set toggles both buttons, one off and one on. Reacting only to the one
    // switched on runs the handler, and with it the load dialog, once per switch.
    for (QRadioButton* radio : {RadioButton1, RadioButton2})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RadioButton1Click();
        });
    connect(Timer1, &QTimer::timeout, this, &TLanguageTool::Timer1Timer);
    // The glyph thread gets only the counters, not the bar, since widgets may be used in the GUI
    // thread alone. This timer carries the counts over.
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        ProgressBar1->setMaximum(int(m_glyphProgress.total.load()));
        ProgressBar1->setValue(int(m_glyphProgress.done.load()));
    });
    // An edit in the main grid can change the whole row by propagation, so the detail table is
    // filled again as well.
    connect(m_model, &LanguageTableModel::cellEdited, this, [this] {
        fillDetail();
        Timer1Timer();
    });
    // The selection model exists only once setModel has run, and a new model would bring a new one
    // without this connection.
    connect(AdvStringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { mainSelected(current); });
    connect(AdvStringGrid2, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { detailChanged(item->row(), item->column()); });
    connect(AdvStringGrid2, &QTableWidget::currentCellChanged, this,
            [this](int row) { detailSelected(row); });
}

// Out-of-range languages are clamped to the nearest valid one: -1 gives the picture of language 0,
// and 40 that of language 31.
const PreviewPicture& TLanguageTool::preview(int language) const {
    return m_previews[std::size_t(std::clamp(language, 0, languageCount - 1))];
}

void TLanguageTool::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown more than once, but start-up belongs to the first time. The zero timer
    // lets the show event finish before FormActivate opens a dialog.
    if (!m_activated)
        QTimer::singleShot(0, this, &TLanguageTool::FormActivate);
}

void TLanguageTool::FormActivate() {
    if (m_activated)
        return;
    // Set before the work begins: the load dialog below runs its own event loop, in which a second
    // queued call could arrive and must find start-up taken.
    m_activated = true;
    m_glyphsLoaded = false;

    TZVBasic basic;
    basic.setdbdir(QString());
    m_settingsPath = languageToolSettingsPath(basic.getzvdir().localdir);
    // The file name is set before loadform because the window's placement is kept in the same file
    // as the settings.
    TFormIni::setfilename(m_settingsPath);
    setWindowTitle(caption + TZVBasic::getversion());
    loadform(*this);
    const LanguageToolSettings settings =
        readLanguageToolSettings(TFormIni::instance(), m_settingsPath);
    m_workingDirectory = ::workingDirectory(settings, m_programFolder);

    // The window is complete before the start-up load dialog opens over it, and the glyph file
    // is read meanwhile.
    m_editor.setLanguage(settings.language);
    {
        // The chooser takes the language from the editor, not from the settings, because the
        // editor may have replaced it. Signals are blocked because the steps of ComboBox1Change
        // that matter here are made below.
        const QSignalBlocker blocker(ComboBox1);
        ComboBox1->setCurrentIndex(m_editor.language());
    }
    startGlyphLoad();
    applyColumnVisibility();
    m_currentFile = zvpath::join(m_workingDirectory, defaultFileName(settings.set));
    Timer1->start();

    {
        // Setting the buttons would emit toggled and open the load dialog from inside this block.
        // With signals blocked, the explicit call below runs the handler once, whichever set was
        // saved.
        const QSignalBlocker blocker1(RadioButton1);
        const QSignalBlocker blocker2(RadioButton2);
        RadioButton1->setChecked(settings.set == TextSet::Zelva);
        RadioButton2->setChecked(settings.set == TextSet::K72F);
    }
    // Returns only after the load dialog has closed. Timers and the end of the glyph thread are
    // still handled meanwhile by the dialog's event loop.
    RadioButton1Click();
    AdvStringGrid1->setFocus();
}

void TLanguageTool::closeEvent(QCloseEvent* event) {
    // Before activation neither the settings path nor the controls hold the saved state, so
    // writing then would replace good settings with initial values.
    if (m_activated) {
        LanguageToolSettings settings;
        settings.directory = m_workingDirectory;
        settings.set = RadioButton1->isChecked() ? TextSet::Zelva : TextSet::K72F;
        settings.language = ComboBox1->currentIndex();
        QString error;
        // Failures are logged and do not stop the closing. The settings and the placement are
        // attempted separately, so one failing does not keep the other from being saved.
        if (!writeLanguageToolSettings(TFormIni::instance(), m_settingsPath, settings, &error))
            qCWarning(lcLanguageTool).noquote()
                << QStringLiteral("%1: settings not saved: %2").arg(m_settingsPath, error);
        if (!saveform(*this, &error))
            qCWarning(lcLanguageTool).noquote()
                << QStringLiteral("%1: window placement not saved: %2").arg(m_settingsPath, error);
    }
    event->accept();
}

// Starts reading the glyph file in a thread of its own. From start() until glyphLoadFinished,
// m_glyphs and m_glyphResult belong to that thread; the GUI thread must not read them, which
// m_glyphsLoaded ensures for the previews.
void TLanguageTool::startGlyphLoad() {
    ProgressBar1->show();
    const QString path = zvpath::join(m_programFolder, glyphFileName);
    m_glyphThread = QThread::create(
        [this, path] { m_glyphResult = loadGlyphFile(path, m_glyphs, &m_glyphProgress); });
    // Connected before the start so that even a very short run is noticed. The window lives in the
    // GUI thread, so the slot is queued and runs there.
    connect(m_glyphThread, &QThread::finished, this, &TLanguageTool::glyphLoadFinished);
    m_progressTimer->start(progressPollMilliseconds);
    m_glyphThread->start();
}

void TLanguageTool::glyphLoadFinished() {
    m_progressTimer->stop();
    // The finished signal is emitted just before the thread really ends. Waiting makes sure that
    // it has ended before its result is read and the object is deleted.
    m_glyphThread->wait();
    m_glyphThread->deleteLater();
    m_glyphThread = nullptr;
    if (m_glyphResult == GlyphLoadResult::NotAvailable) {
        // The bar stays: no preview is ever drawn without glyphs.
        m_dialogs.notify(glyphLoadMessage(m_glyphResult));
        Q_EMIT glyphLoadEnded();
        return;
    }
    // After a decode problem the glyphs that were read are still used, so the user is told and
    // start-up goes on. m_glyphsLoaded is set after the message, so no preview is drawn while it
    // is open.
    if (m_glyphResult == GlyphLoadResult::DecodeProblem)
        m_dialogs.notify(glyphLoadMessage(m_glyphResult));
    ProgressBar1->hide();
    m_glyphsLoaded = true;
    Timer1Timer();
    Q_EMIT glyphLoadEnded();
}

// Remembers the file for later loading and saving, and its folder as the place where the next
// dialogs open; closeEvent stores that folder.
void TLanguageTool::takeFile(const QString& path) {
    m_currentFile = path;
    m_workingDirectory = zvpath::folder(QFileInfo(path).absolutePath());
}

void TLanguageTool::Button1Click() {
    const QString path =
        m_dialogs.openFile(m_workingDirectory, defaultFileName(m_editor.textSet()));
    if (path.isEmpty())
        return;
    // The path is taken before reading, so it stays the current file even when loading fails. A
    // cancelled dialog leaves the file and the table as they were.
    takeFile(path);
    if (!loadLanguageFile())
        return;
    m_editor.tableLoaded();
    refreshTables();
}

// Merges the current file into the table, for loading and for the read-back after a save. The
// merge comes only after a complete read, so on failure the table keeps its content.
bool TLanguageTool::loadLanguageFile() {
    QByteArray bytes;
    const LanguageFileResult result = readLanguageFile(m_currentFile, bytes, nullptr);
    if (result != LanguageFileResult::Done) {
        m_dialogs.notify(languageFileMessage(result));
        return false;
    }
    mergeLanguageRecords(m_editor.table(), bytes);
    return true;
}

bool TLanguageTool::saveLanguageFile() {
    QString reason;
    std::vector<int> unstorable;
    const LanguageFileResult result =
        ::saveLanguageFile(m_currentFile, m_editor.table(), &reason, &unstorable);
    if (result != LanguageFileResult::Done) {
        m_dialogs.notify(
            QStringLiteral("%1\n%2: %3").arg(languageFileMessage(result), m_currentFile, reason));
        return false;
    }
    // Locations stored with '?' do not make the save fail. The user gets their text numbers, and
    // the read-back in Button2Click then brings the stored form into the table.
    if (!unstorable.empty()) {
        QStringList numbers;
        for (const int number : unstorable)
            numbers.append(QString::number(number));
        m_dialogs.notify(QStringLiteral("These locations have characters that the file cannot "
                                        "hold; they were stored as '?': texts %1")
                             .arg(numbers.join(QStringLiteral(", "))));
    }
    return true;
}

void TLanguageTool::Button2Click() {
    const QString path =
        m_dialogs.saveFile(m_workingDirectory, defaultFileName(m_editor.textSet()));
    if (path.isEmpty())
        return;
    takeFile(path);
    // After a failed save the table is not read back: it holds the only copy of the edits.
    if (!saveLanguageFile() || !loadLanguageFile())
        return;
    // The read-back shows what the file really holds. Unlike a load from the Load button it does
    // not go through tableLoaded, which would start the histories anew.
    m_editor.refreshDetail();
    refreshTables();
}

// Imports the chosen language's texts from another file. takeFile is not called, so the current
// file and the working directory stay, and a later save still offers the old folder.
void TLanguageTool::Button6Click() {
    if (!m_dialogs.confirm(importQuestion))
        return;
    const QString path =
        m_dialogs.openFile(m_workingDirectory, defaultFileName(m_editor.textSet()));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (readLanguageFile(path, bytes, nullptr) != LanguageFileResult::Done) {
        m_dialogs.notify(languageFileMessage(LanguageFileResult::ImportFailed));
        return;
    }
    // The differences are worked out against the table as it stands and handed over together, so
    // one undo takes the whole import back.
    m_editor.applyImport(importChanges(m_editor.table(), bytes, m_editor.language()));
    refreshTables();
}

void TLanguageTool::Button3Click() {
    m_editor.undo();
    refreshTables();
}

void TLanguageTool::Button4Click() {
    m_editor.redo();
    refreshTables();
    // After a redo in the main table the grid moves to the editor's current cell. If that is
    // another cell than before, currentChanged leads to mainSelected, which fills the detail table
    // again.
    if (m_editor.activeTable() == ActiveTable::Main)
        AdvStringGrid1->setCurrentIndex(
            m_model->index(m_editor.currentRow(), m_editor.currentColumn()));
}

// Compiles a snapshot of the table into three include files. Problems end it before any file
// dialog opens; notices and write results are gathered and shown together at the end.
void TLanguageTool::Button5Click() {
    const LanguageCompiler compiler(m_editor.table().source());
    const QStringList problems = compiler.problems();
    if (!problems.isEmpty()) {
        m_dialogs.notify(QStringLiteral("Nothing was compiled:\n") +
                         problems.join(QStringLiteral("\n")));
        return;
    }
    QStringList reports = compiler.notices();
    for (const IncludeFile& file :
         {compiler.stringList(), compiler.structList(), compiler.menuList()}) {
        const QString path = m_dialogs.saveFile(m_workingDirectory, file.name);
        // Cancelling skips only this file. Whoever cancels the first is still asked for the second
        // and third.
        if (path.isEmpty())
            continue;
        qsizetype unmappable = 0;
        QString error;
        if (!writeIncludeFile(path, file.lines, &unmappable, &error))
            reports.append(QStringLiteral("%1 was not written: %2").arg(path, error));
        else if (unmappable > 0)
            reports.append(QStringLiteral("%1: %2 characters that Windows-1252 cannot hold "
                                          "were written as '?'")
                               .arg(path)
                               .arg(unmappable));
    }
    if (!reports.isEmpty())
        m_dialogs.notify(reports.join(QStringLiteral("\n")));
}

// The editor takes the language first, since the visible columns, the marks in the detail table
// and the large text field are all read from it.
void TLanguageTool::ComboBox1Change(int index) {
    m_editor.setLanguage(index);
    applyColumnVisibility();
    fillDetail();
    Timer1Timer();
}

// Serves both radio buttons: RadioButton1 tells which set is on. The editor must know the set
// before the compile button, the headers and the offered file name are derived from it. The detail
// table is filled before the dialog opens, so it already appears cleared behind it.
void TLanguageTool::RadioButton1Click() {
    m_editor.setTextSet(RadioButton1->isChecked() ? TextSet::Zelva : TextSet::K72F);
    Button5->setEnabled(m_editor.compileEnabled());
    m_model->headersChanged();
    fillDetail();
    Button1Click();
}

// Runs on every tick of Timer1 and directly after changes, so that the user need not wait for the
// next tick. It derives everything from the editor's present state, so repeated calls give the
// same display.
void TLanguageTool::Timer1Timer() {
    Button3->setEnabled(m_editor.canUndo());
    Button4->setEnabled(m_editor.canRedo());
    if (m_glyphsLoaded && m_editor.textSet() == TextSet::K72F)
        drawPreviews();
    Edit1->setText(m_editor.currentText());
}

void TLanguageTool::applyColumnVisibility() {
    for (int column = 0; column < mainColumnCount; ++column)
        AdvStringGrid1->setColumnHidden(column, !m_editor.isColumnVisible(column));
}

void TLanguageTool::mainSelected(const QModelIndex& current) {
    if (!current.isValid())
        return;
    m_editor.selectMainCell(current.row(), current.column());
    fillDetail();
    Timer1Timer();
}

void TLanguageTool::detailSelected(int row) {
    // Rebuilding the table can also report a current cell, and row -1 means that there is none;
    // neither is a selection by the user.
    if (m_fillingDetail || row < 0)
        return;
    m_editor.selectDetailCell(row);
    m_model->tableChanged();
    Timer1Timer();
}

void TLanguageTool::detailChanged(int row, int column) {
    // Writing texts, colours or flags into items emits itemChanged as well. Without the flag,
    // filling the table would come back here as an edit and call fillDetail again without end.
    if (m_fillingDetail || column != detailValueColumn)
        return;
    m_editor.validateDetailCell(row, AdvStringGrid2->item(row, column)->text());
    // The table still shows the text as typed. Filling it again puts the value that the editor
    // took in its place and updates the marks of the other rows.
    fillDetail();
    m_model->tableChanged();
    Timer1Timer();
}

// Writes the editor's detail rows into the existing items, with m_fillingDetail set throughout. An
// early return added here would have to clear the flag, or later user edits would be ignored.
void TLanguageTool::fillDetail() {
    m_fillingDetail = true;
    const bool k72f = m_editor.textSet() == TextSet::K72F;
    for (int row = 0; row < LanguageEditor::detailRowCount; ++row) {
        const DetailRow detail = m_editor.detailRow(row);
        QTableWidgetItem* header = AdvStringGrid2->item(row, 0);
        header->setText(detail.header);
        header->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QTableWidgetItem* mark = AdvStringGrid2->item(row, 1);
        mark->setBackground(toQColor(detail.mark));
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QTableWidgetItem* value = AdvStringGrid2->item(row, detailValueColumn);
        value->setText(detail.value);
        value->setBackground(toQColor(detail.valueColour));
        // Worked out anew on each fill, because whether a row can be edited depends on whether a
        // text is shown.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_editor.isDetailEditable(row))
            flags |= Qt::ItemIsEditable;
        value->setFlags(flags);
        QTableWidgetItem* preview = AdvStringGrid2->item(row, detailPreviewColumn);
        preview->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (row == 0)
            preview->setText(k72f ? previewHeader : QString());
        // drawPreviews does not run for the Zelva set, so pictures left from K72F have to be
        // removed here.
        if (!k72f)
            preview->setData(Qt::DecorationRole, QVariant());
    }
    // The row labels are language names: their column takes the longest of them.
    const QAbstractItemView& details = *AdvStringGrid2;
    // Called through the base class because QTableView declares this function protected. The
    // column only grows: labels needing 85 pixels widen 60 to 85, and shorter ones later leave it
    // at 85.
    const int labels = details.sizeHintForColumn(0);
    if (labels > AdvStringGrid2->columnWidth(0))
        AdvStringGrid2->setColumnWidth(0, labels);
    m_fillingDetail = false;
}

// Draws all languages, hidden rows included, and keeps the pictures for preview(). It reads
// m_glyphs, so it may run only after m_glyphsLoaded is set. Setting a picture emits itemChanged
// too, hence the flag.
void TLanguageTool::drawPreviews() {
    m_fillingDetail = true;
    for (int language = 0; language < languageCount; ++language) {
        const int row = languageColumn(language);
        m_previews[std::size_t(language)] = drawPreview(m_editor.detailRow(row).value, m_glyphs);
        AdvStringGrid2->item(row, detailPreviewColumn)
            ->setData(Qt::DecorationRole, previewPixmap(m_previews[std::size_t(language)]));
    }
    m_fillingDetail = false;
}

// The common last step after changes that can touch both tables: load, save, import, undo and
// redo. The editor must be up to date before this is called.
void TLanguageTool::refreshTables() {
    m_model->tableChanged();
    fillDetail();
    Timer1Timer();
}
