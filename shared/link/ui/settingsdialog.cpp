/*
 * Lets the user edit the settings record held by m_settings. On the first show the record is read,
 * shotproperties-style transfer into the widgets follows, and a copy is kept for comparison;
 * takeproperties is the way back from the widgets to the record. Saving takes the widgets, checks
 * the result and writes it, and a failure at any step gives a notice and leaves the dialog open.
 * An edit in the zone grid also takes the widgets at once and then redraws them by timer, because
 * the ports decide whether the PC counts as online.
 */
#include "shared/link/ui/settingsdialog.h"

#include "platform/zvpath.h"
#include "shared/link/passwordcheck.h"
#include "shared/link/propertiescompare.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/settingsinput.h"
#include "shared/model/zvbasic.h"
#include "shared/services/textids.h"
#include "shared/services/ui/languagechooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int clientWidth = 622;
constexpr int clientHeight = 670;

// Zero stands for "nothing set" in the grid and is shown as an empty cell: 0 gives an empty text,
// 12 gives "12".
QString cellText(int value) { return value == 0 ? QString() : QString::number(value); }

// A folder typed by hand gets the trailing separator that file names are appended to.
QString dataFolderText(const QString& typed) {
    // Text that is not an absolute path is passed on unchanged. That matters for grid edits, which
    // take the folder as it stands, without the check made before a save.
    return QDir::isAbsolutePath(typed) ? zvpath::folder(typed) : typed;
}

} // namespace

// Both references are kept, so the settings and the language must outlive the dialog. The widgets
// are made without texts here; setcaptions fills them at each show.
SettingsDialog::SettingsDialog(TSettings& settings, TLanguage& language, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_language(language) {
    setObjectName(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    setFont(bold);

    // Names the widget and returns it with its own type, so that creating, naming and assigning
    // fit into one statement.
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    headlineGroup = named(new QGroupBox(this), "GroupBox1");
    headlineEdit = named(new QLineEdit(headlineGroup), "Edit1");
    foldersGroup = named(new QGroupBox(this), "GroupBox2");
    programFolderEdit = labeledEdit(1, foldersGroup);
    localFolderEdit = labeledEdit(4, foldersGroup);
    dataFolderEdit = labeledEdit(2, foldersGroup);
    dataFolderButton = named(new QToolButton(foldersGroup), "BitBtn1");
    pages = named(new QTabWidget(this), "PageControl1");
    // The pages have no parent until buildLayout adds them as tabs, which hands them to the tab
    // widget.
    generalPage = named(new QWidget, "TabSheet1");
    autostartGroup = named(new QGroupBox(generalPage), "GroupBox4");
    autostartHistoryBox = named(new QCheckBox(autostartGroup), "CheckBox1");
    autostartProgrammerBox = named(new QCheckBox(autostartGroup), "CheckBox2");
    autostartView3dBox = named(new QCheckBox(autostartGroup), "CheckBox3");
    languageGroup = named(new QGroupBox(generalPage), "GroupBox5");
    languageEdit = named(new QLineEdit(languageGroup), "Edit2");
    languageButton = named(new QPushButton(languageGroup), "Button1");
    zonesGroup = named(new QGroupBox(generalPage), "GroupBox3");
    zoneGrid = named(new QTableWidget(zoneRows, 4, zonesGroup), "AdvStringGrid1");
    mailPage = named(new QWidget, "TabSheet2");
    errorMailBox = named(new QCheckBox(mailPage), "CheckBox7");
    smtpServerEdit = labeledEdit(5, mailPage);
    smtpPortEdit = labeledEdit(6, mailPage);
    smtpVerifyCertBox = named(new QCheckBox(mailPage), "CheckBox11");
    smtpUserEdit = labeledEdit(9, mailPage);
    smtpPasswordEdit = labeledEdit(10, mailPage);
    smtpSenderAddressEdit = labeledEdit(13, mailPage);
    smtpSenderNameEdit = labeledEdit(14, mailPage);
    errorMailAddressEdit = labeledEdit(11, mailPage);
    errorMailTextEdit = labeledEdit(12, mailPage);
    pagerPage = named(new QWidget, "TabSheet3");
    errorPagerBox = named(new QCheckBox(pagerPage), "CheckBox8");
    pagerNumberEdit = labeledEdit(7, pagerPage);
    pagerMessageEdit = labeledEdit(8, pagerPage);
    optionsPage = named(new QWidget, "TabSheet4");
    setClockBox = named(new QCheckBox(optionsPage), "CheckBox4");
    setTanBox = named(new QCheckBox(optionsPage), "CheckBox5");
    transparentBox = named(new QCheckBox(optionsPage), "CheckBox6");
    passwordEdit = labeledEdit(3, optionsPage);
    stationCancelBox = named(new QCheckBox(optionsPage), "CheckBox9");
    morvekCountBox = named(new QCheckBox(optionsPage), "CheckBox10");
    transportTimeLimitEdit = labeledEdit(15, optionsPage);
    transportTimeLimitUnit = named(new QLabel(optionsPage), "Label1");
    buttonsGroup = named(new QGroupBox(this), "GroupBox7");
    saveButton = named(new QPushButton(buttonsGroup), "Button2");
    cancelButton = named(new QPushButton(buttonsGroup), "Button3");
    Checktimer = named(new QTimer(this), "Checktimer");

    programFolderEdit->setReadOnly(true);
    localFolderEdit->setReadOnly(true);
    languageEdit->setReadOnly(true);
    dataFolderButton->setText(QStringLiteral("..."));
    passwordEdit->setEchoMode(QLineEdit::Password);
    smtpPasswordEdit->setEchoMode(QLineEdit::Password);
    smtpPasswordEdit->setMaxLength(smtppassword::maxLength);
    Checktimer->setSingleShot(true);
    Checktimer->setInterval(1);

    zoneGrid->verticalHeader()->hide();
    zoneGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    zoneGrid->horizontalHeader()->setStretchLastSection(true);
    zoneGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A new QTableWidget has no items, and item() gives null for such a cell. setGridRow and
    // takeproperties use the items without a test, so each cell gets one here.
    for (int row = 0; row < zoneRows; ++row) {
        for (int column = zoneColumn; column <= deviceColumn; ++column) {
            auto* item = new QTableWidgetItem;
            // The zone number and the device path are derived from the row and the port, so only
            // port and cc can be typed.
            if (column == zoneColumn || column == deviceColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            zoneGrid->setItem(row, column, item);
        }
    }
    // Empty header items are needed for the same reason: setcaptions sets their texts through
    // horizontalHeaderItem, which gives null for a section without one.
    for (int column = zoneColumn; column <= deviceColumn; ++column)
        zoneGrid->setHorizontalHeaderItem(column, new QTableWidgetItem);

    buildLayout();
    setFixedSize(clientWidth, clientHeight);

    // The three default handlers open real windows with this dialog as parent. The setters below
    // replace them, for example where no window may open.
    m_notice = [this](const QString& message) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), message,
                        QMessageBox::Ok, this);
        box.exec();
    };
    m_chooseFolder = [this](const QString& current) {
        return QFileDialog::getExistingDirectory(this, text(txt::dataFolder), current);
    };
    m_chooseLanguage = [this] {
        LanguageChooser chooser(m_language, this);
        chooser.exec();
    };

    connect(languageButton, &QPushButton::clicked, this, &SettingsDialog::languageButtonClick);
    connect(saveButton, &QPushButton::clicked, this, &SettingsDialog::saveButtonClick);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::cancelButtonClick);
    connect(dataFolderButton, &QToolButton::clicked, this, &SettingsDialog::dataFolderButtonClick);
    // Connected only after the cells are in place, so that filling the grid above cannot start
    // zoneGridCellsChanged on a half-built dialog.
    connect(zoneGrid, &QTableWidget::cellChanged, this, &SettingsDialog::zoneGridCellsChanged);
    connect(Checktimer, &QTimer::timeout, this, &SettingsDialog::ChecktimerTimer);
}

// Makes an edit together with its label. The number goes into both object names: 15 gives
// "LabeledEdit15" and "LabeledEdit15Label". The pair is entered in m_editLabels, which is how a
// label is found again from its edit; neither of the two is placed before buildLayout runs.
QLineEdit* SettingsDialog::labeledEdit(int number, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("LabeledEdit%1").arg(number));
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("LabeledEdit%1Label").arg(number));
    label->setBuddy(edit);
    m_editLabels.insert(edit, label);
    return edit;
}

void SettingsDialog::buildLayout() {
    // A labelled edit is its label above the edit.
    const auto add = [this](QBoxLayout* layout, QLineEdit* edit) {
        layout->addWidget(labelOf(edit));
        layout->addWidget(edit);
    };

    (new QVBoxLayout(headlineGroup))->addWidget(headlineEdit);

    auto* dirs = new QGridLayout(foldersGroup);
    dirs->addWidget(labelOf(programFolderEdit), 0, 0);
    dirs->addWidget(programFolderEdit, 1, 0);
    dirs->addWidget(labelOf(localFolderEdit), 0, 1);
    dirs->addWidget(localFolderEdit, 1, 1);
    // The data folder takes a row of its own across both columns (one row high, two wide), while
    // the two read-only folders share the rows above it.
    dirs->addWidget(labelOf(dataFolderEdit), 2, 0, 1, 2);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(dataFolderEdit, 1);
    folderRow->addWidget(dataFolderButton);
    dirs->addLayout(folderRow, 3, 0, 1, 2);

    auto* starts = new QVBoxLayout(autostartGroup);
    starts->addWidget(autostartHistoryBox);
    starts->addWidget(autostartProgrammerBox);
    starts->addWidget(autostartView3dBox);
    auto* languageBox = new QVBoxLayout(languageGroup);
    languageBox->addWidget(languageEdit);
    languageBox->addWidget(languageButton);
    (new QVBoxLayout(zonesGroup))->addWidget(zoneGrid);
    auto* general = new QHBoxLayout(generalPage);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(autostartGroup);
    leftColumn->addWidget(languageGroup);
    leftColumn->addStretch(1);
    general->addLayout(leftColumn);
    general->addWidget(zonesGroup, 1);

    // The mail and pager pages hold many edits: each label beside its edit, so they keep their
    // height.
    auto* mail = new QFormLayout(mailPage);
    mail->addRow(errorMailBox);
    for (QLineEdit* edit : {smtpServerEdit, smtpPortEdit})
        mail->addRow(labelOf(edit), edit);
    mail->addRow(smtpVerifyCertBox);
    for (QLineEdit* edit : {smtpUserEdit, smtpPasswordEdit, smtpSenderAddressEdit,
                            smtpSenderNameEdit, errorMailAddressEdit, errorMailTextEdit})
        mail->addRow(labelOf(edit), edit);

    auto* pager = new QFormLayout(pagerPage);
    pager->addRow(errorPagerBox);
    pager->addRow(labelOf(pagerNumberEdit), pagerNumberEdit);
    pager->addRow(labelOf(pagerMessageEdit), pagerMessageEdit);

    auto* options = new QVBoxLayout(optionsPage);
    options->addWidget(setClockBox);
    options->addWidget(setTanBox);
    options->addWidget(transparentBox);
    add(options, passwordEdit);
    options->addWidget(stationCancelBox);
    options->addWidget(morvekCountBox);
    // Not placed through add(), because the unit has to stand beside this edit and not below it.
    options->addWidget(labelOf(transportTimeLimitEdit));
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(transportTimeLimitEdit);
    limitRow->addWidget(transportTimeLimitUnit);
    limitRow->addStretch(1);
    options->addLayout(limitRow);
    options->addStretch(1);

    // setcaptions names the tabs by index, so this order must match it: general 0, mail 1, pager
    // 2, options 3.
    pages->addTab(generalPage, QString());
    pages->addTab(mailPage, QString());
    pages->addTab(pagerPage, QString());
    pages->addTab(optionsPage, QString());

    auto* buttons = new QHBoxLayout(buttonsGroup);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headlineGroup);
    layout->addWidget(foldersGroup);
    layout->addWidget(pages, 1);
    layout->addWidget(buttonsGroup);
}

void SettingsDialog::setNoticeHandler(std::function<void(const QString&)> notice) {
    m_notice = std::move(notice);
}

// The chooser is given the folder now in the edit and returns the new one; an empty text means
// that nothing was chosen.
void SettingsDialog::setFolderChooser(std::function<QString(const QString&)> chooser) {
    m_chooseFolder = std::move(chooser);
}

// The chooser returns nothing: languageButtonClick looks at m_language afterwards to see what is
// loaded.
void SettingsDialog::setLanguageChooser(std::function<void()> chooser) {
    m_chooseLanguage = std::move(chooser);
}

void SettingsDialog::notify(const QString& message) {
    // An empty handler drops the message; calling an empty std::function would throw.
    if (m_notice)
        m_notice(message);
}

// Fetches the texts anew each time, so one call is enough to switch the open dialog to another
// language. It touches captions and zone numbers only, not the values being edited.
void SettingsDialog::setcaptions() {
    const auto labelled = [this](int number) { return text(number) + u':'; };
    setWindowTitle(text(txt::settingsCaption) + TZVBasic::getversion());
    headlineGroup->setTitle(text(txt::headline));
    foldersGroup->setTitle(text(txt::directories));
    labelOf(programFolderEdit)->setText(labelled(txt::programFolder));
    labelOf(localFolderEdit)->setText(labelled(txt::localDataFolder));
    labelOf(dataFolderEdit)->setText(labelled(txt::dataFolder));
    pages->setTabText(0, text(txt::general));
    pages->setTabText(1, text(txt::eMail));
    pages->setTabText(2, text(txt::pager));
    pages->setTabText(3, text(txt::options) + QStringLiteral(" / ") + text(txt::security));
    autostartGroup->setTitle(text(txt::autostart));
    autostartHistoryBox->setText(text(txt::history));
    autostartProgrammerBox->setText(text(txt::programmer));
    autostartView3dBox->setText(text(txt::view3d));
    languageGroup->setTitle(text(txt::language));
    languageButton->setText(text(txt::changeLanguage));
    zonesGroup->setTitle(text(txt::zones));
    zoneGrid->horizontalHeaderItem(zoneColumn)->setText(labelled(txt::zone));
    zoneGrid->horizontalHeaderItem(portColumn)->setText(labelled(txt::comPort));
    zoneGrid->horizontalHeaderItem(ccColumn)->setText(labelled(txt::cc));
    zoneGrid->horizontalHeaderItem(deviceColumn)->setText(labelled(txt::device));
    zoneGrid->setColumnWidth(zoneColumn, 50);
    zoneGrid->setColumnWidth(portColumn, 80);
    zoneGrid->setColumnWidth(ccColumn, 80);
    {
        // Setting a cell text emits cellChanged, and zoneGridCellsChanged would then take the
        // widgets into the record. On the first show this runs before the settings are read, so
        // the record would be filled from empty widgets.
        const QSignalBlocker quiet(zoneGrid);
        for (int zone = 1; zone <= zoneRows; ++zone)
            zoneGrid->item(zone - 1, zoneColumn)->setText(QString::number(zone));
    }
    errorMailBox->setText(text(txt::sendErrorMails));
    smtpVerifyCertBox->setText(text(txt::verifyMailCertificate));
    labelOf(smtpServerEdit)->setText(text(txt::smtpServer));
    labelOf(smtpPortEdit)->setText(text(txt::smtpPort));
    labelOf(smtpUserEdit)->setText(text(txt::smtpUser));
    labelOf(smtpPasswordEdit)->setText(text(txt::smtpPassword));
    labelOf(smtpSenderAddressEdit)->setText(text(txt::senderAddress));
    labelOf(smtpSenderNameEdit)->setText(text(txt::senderName));
    labelOf(errorMailAddressEdit)->setText(text(txt::recipientAddress));
    labelOf(errorMailTextEdit)->setText(text(txt::messageText));
    errorPagerBox->setText(text(txt::sendPagerMessages));
    labelOf(pagerNumberEdit)->setText(text(txt::pagerNumber));
    labelOf(pagerMessageEdit)->setText(text(txt::messageText));
    setClockBox->setText(text(txt::setPlantClocks));
    setTanBox->setText(text(txt::handOutTans));
    transparentBox->setText(text(txt::transparentProgrammer));
    labelOf(passwordEdit)->setText(text(txt::password));
    stationCancelBox->setText(text(txt::allowSlotCancelling));
    morvekCountBox->setText(text(txt::morvekCounter));
    labelOf(transportTimeLimitEdit)->setText(text(txt::transportTimeLimit));
    transportTimeLimitUnit->setText(text(txt::minutes));
    saveButton->setText(text(txt::save));
    cancelButton->setText(text(txt::cancel));
}

// Fills one row from the record; zones count from 1 and rows from 0, so zone 3 is row 2. The
// caller has to block the grid's signals, as each setText here would otherwise count as an edit by
// the user.
void SettingsDialog::setGridRow(int zone, bool online) {
    const properties& r = m_settings.record();
    const int row = zone - 1;
    // Without a port the cc and the device are left empty too, even if the record still holds a cc
    // for the zone.
    const bool withPort = online && r.com[zone] != noComPort;
    zoneGrid->item(row, portColumn)
        ->setText(withPort ? cellText(static_cast<uint8_t>(r.com[zone])) : QString());
    zoneGrid->item(row, ccColumn)->setText(withPort ? cellText(r.cc[zone]) : QString());
    zoneGrid->item(row, deviceColumn)
        ->setText(withPort ? m_settings.serialportpath(r.com[zone]) : QString());
}

// Writes the record into the widgets, overwriting what was typed there. Callers other than the
// first show must therefore run takeproperties before it.
void SettingsDialog::showproperties() {
    properties& r = m_settings.record();
    headlineEdit->setText(r.headline);
    programFolderEdit->setText(r.dirs.progdir);
    localFolderEdit->setText(r.dirs.localdir);
    dataFolderEdit->setText(r.dirs.dbdir);
    // takeproperties sets the same value, and the first show keeps its comparison copy after this
    // line, so the version itself makes no difference between the two records.
    r.release = TZVBasic::getversion();

    const bool online = r.onlinepc;
    {
        const QSignalBlocker quiet(zoneGrid);
        for (int zone = 1; zone <= zoneRows; ++zone)
            setGridRow(zone, online);
    }
    // These controls work only on a PC with at least one port. takeproperties follows the same
    // rule and leaves the mail, pager, password and time limit values of the record alone when
    // there is none.
    for (QWidget* control : std::initializer_list<QWidget*>{
             setClockBox, setTanBox, passwordEdit, errorMailBox, errorPagerBox, smtpVerifyCertBox,
             smtpServerEdit, smtpPortEdit, pagerNumberEdit, pagerMessageEdit, smtpUserEdit,
             smtpPasswordEdit, errorMailAddressEdit, errorMailTextEdit, transportTimeLimitEdit})
        control->setEnabled(online);
    // The stored password is never shown, not even as its length.
    passwordEdit->clear();
    if (online) {
        setClockBox->setChecked(r.setclock);
        setTanBox->setChecked(r.setTAN);
        // The record holds a number and the box only yes or no: a stored 2 shows as checked and is
        // taken back as 1.
        errorMailBox->setChecked(r.errormail != 0);
        smtpServerEdit->setText(r.smtpserver);
        smtpPortEdit->setText(QString::number(r.smtpport));
        smtpUserEdit->setText(r.smtpuser);
        smtpPasswordEdit->setText(r.smtppwd);
        // Taken back at save, so they must show what the record holds.
        smtpSenderAddressEdit->setText(r.smtpsendemail);
        smtpSenderNameEdit->setText(r.smtpsendname);
        errorMailAddressEdit->setText(r.errormailadr);
        errorMailTextEdit->setText(r.errormailtxt);
        errorPagerBox->setChecked(r.errorpager != 0);
        pagerNumberEdit->setText(r.pagernr);
        pagerMessageEdit->setText(r.pagermsg);
    } else {
        // Matches takeproperties, which stores both as false without a port. The mail and pager
        // edits keep the text they had.
        setClockBox->setChecked(false);
        setTanBox->setChecked(false);
    }
    transportTimeLimitEdit->setText(QString::number(r.trtimeerror));
    // Also on a PC without ports: once a grid edit makes it online and it is saved, the check
    // must stay on unless the user turns it off.
    smtpVerifyCertBox->setChecked(r.smtpverifycert);
    // The positions are fixed: 0 history, 1 programmer, 2 3D view. takeproperties builds the array
    // in the same order.
    autostartHistoryBox->setChecked(r.autostart[0]);
    autostartProgrammerBox->setChecked(r.autostart[1]);
    autostartView3dBox->setChecked(r.autostart[2]);
    transparentBox->setChecked(r.transparent);
    stationCancelBox->setChecked(r.swcancel);
    morvekCountBox->setChecked(r.morvekcount);
    languageEdit->setText(text(txt::languageName));
}

// Takes the widgets into the record and returns the first refusal and, if asked for, the list of
// changes. The record is changed even when a cell is refused, so callers must look at the refusal
// before they save.
SettingsDialog::Taken SettingsDialog::takeproperties(bool withComparison) {
    properties& r = m_settings.record();
    Taken taken;
    r.headline = headlineEdit->text();
    r.dirs.dbdir = dataFolderText(dataFolderEdit->text());
    r.release = TZVBasic::getversion();

    bool online = false;
    {
        // The accepted values are written back into their cells below. Unblocked, each of these
        // would emit cellChanged and enter this method again from inside its own loop.
        const QSignalBlocker quiet(zoneGrid);
        for (int zone = 1; zone <= zoneRows; ++zone) {
            const int row = zone - 1;
            QTableWidgetItem* portCell = zoneGrid->item(row, portColumn);
            QTableWidgetItem* ccCell = zoneGrid->item(row, ccColumn);
            const ZoneCellValue port = zoneCellValue(portCell->text());
            const ZoneCellValue cc = zoneCellValue(ccCell->text());
            // Only the first refusal is kept, so the user gets one message: with a bad port in
            // zone 2 and a bad cc in zone 5, it names the port.
            if (port.refused && taken.refusal.isEmpty())
                taken.refusal = text(txt::comPort) + QStringLiteral(": 0 - 255");
            if (cc.refused && taken.refusal.isEmpty())
                taken.refusal = text(txt::cc) + QStringLiteral(": 0 - 255");
            // A refused cell changes neither the record nor its text. After a failed save the user
            // can correct what was typed; after a grid edit the redraw brings the old value back.
            if (!port.refused) {
                r.com[zone] = ComPort{port.value};
                portCell->setText(cellText(port.value));
            }
            if (!cc.refused) {
                r.cc[zone] = cc.value;
                ccCell->setText(cellText(cc.value));
            }
            // Asks the record and not the cell: a zone whose new port was refused still counts
            // with its old one. A single zone with a port is enough.
            if (r.com[zone] != noComPort)
                online = true;
        }
    }
    // Being online is never chosen by the user; it follows from the ports. It must be settled
    // before the fields below, which depend on it.
    r.onlinepc = online;
    r.autostart = {autostartHistoryBox->isChecked(), autostartProgrammerBox->isChecked(),
                   autostartView3dBox->isChecked()};

    if (online) {
        r.setclock = setClockBox->isChecked();
        r.setTAN = setTanBox->isChecked();
        // An empty field means that the password stays as it is, since showproperties never puts
        // the stored one there. A new one enters the record only in its hashed form.
        const QString typed = passwordEdit->text();
        // Typing the password it already is keeps its stored form: no change to report.
        if (!typed.isEmpty() && !passwordMatches(typed, r.passwords[password0]))
            r.passwords[password0] = hashPassword(typed);
        r.errormail = errorMailBox->isChecked() ? 1 : 0;
        r.smtpserver = smtpServerEdit->text();
        r.smtpport = smtpPortValue(smtpPortEdit->text());
        r.smtpverifycert = smtpVerifyCertBox->isChecked();
        r.smtpuser = smtpUserEdit->text();
        r.smtppwd = smtpPasswordEdit->text();
        r.smtpsendemail = smtpSenderAddressEdit->text();
        r.smtpsendname = smtpSenderNameEdit->text();
        r.errormailadr = errorMailAddressEdit->text();
        r.errormailtxt = errorMailTextEdit->text();
        r.errorpager = errorPagerBox->isChecked() ? 1 : 0;
        r.pagernr = pagerNumberEdit->text();
        r.pagermsg = pagerMessageEdit->text();
        r.trtimeerror = timeLimitValue(transportTimeLimitEdit->text());
    } else {
        // A PC without ports neither sets clocks nor hands out TANs, whatever was stored before.
        // The other online values stay, so they are there again once a port is entered.
        r.setclock = false;
        r.setTAN = false;
    }
    r.transparent = transparentBox->isChecked();
    r.swcancel = stationCancelBox->isChecked();
    r.morvekcount = morvekCountBox->isChecked();

    // Compared last, when the record is complete. previous() is the state kept at the first show,
    // so the list covers the whole time the dialog was open, including earlier grid edits.
    if (withComparison)
        taken.changes = compareproperties(r, m_settings.previous());
    return taken;
}

void SettingsDialog::showEvent(QShowEvent* event) {
    setcaptions();
    // Only the first show reads the file. Reading again when a hidden dialog comes back would
    // overwrite edits that are not saved yet.
    if (!m_activated) {
        m_activated = true;
        m_settings.readini();
        showproperties();
        // Has to follow readini and showproperties, which both change the record, and come before
        // the user can edit anything.
        m_settings.keepasprevious();
        saveButton->setFocus();
    }
    QDialog::showEvent(event);
}

void SettingsDialog::languageButtonClick() {
    if (m_chooseLanguage)
        m_chooseLanguage();
    // With no language loaded there are no texts to show, so the captions and the record stay as
    // they are.
    if (!m_language.isloaded())
        return;
    // Goes into the record only; the file gets it with the next save.
    m_settings.record().language = m_language.getlanguage();
    setcaptions();
    languageEdit->setText(text(txt::languageName));
}

void SettingsDialog::saveButtonClick() {
    // Without a folder that other programs can reach, nothing of the plant would work.
    const QString folder = dataFolderEdit->text();
    // Tested before takeproperties, so a bad folder is reported without touching the record. The
    // placeholder for "no folder" and a relative text such as "data" are both turned down.
    if (folder == QStringView(settingsfiles::noFolder) || !QDir::isAbsolutePath(folder)) {
        notify(text(txt::selectValidDataFolder));
        return;
    }
    const Taken taken = takeproperties(true);
    if (!taken.refusal.isEmpty()) {
        notify(taken.refusal);
        return;
    }
    // checkzones looks at the record, so it can only run once takeproperties has filled it.
    if (!m_settings.checkzones()) {
        notify(text(txt::zonesCannotShareCc));
        return;
    }
    QString error;
    // On failure the dialog stays open with its entries, and the user can try again.
    if (!m_settings.save(&error)) {
        notify(error);
        return;
    }
    // Only a save that happened tells the programs what changed.
    m_settings.record().changes = taken.changes;
    accept();
}

void SettingsDialog::cancelButtonClick() {
    m_settings.setdialogdone();
    reject();
}

void SettingsDialog::dataFolderButtonClick() {
    if (!m_chooseFolder)
        return;
    // Only the edit changes here; the record gets the folder with the next takeproperties.
    const QString chosen = m_chooseFolder(dataFolderEdit->text());
    if (!chosen.isEmpty())
        dataFolderEdit->setText(zvpath::folder(chosen));
}

void SettingsDialog::zoneGridCellsChanged() {
    // Takes all the widgets and not just the grid, because the redraw that follows writes them
    // from the record and would lose text typed elsewhere.
    const Taken taken = takeproperties(false);
    if (!taken.refusal.isEmpty())
        notify(taken.refusal);
    else if (!m_settings.checkzones())
        notify(text(txt::zonesCannotShareCc));
    // The redraw waits until this handler has returned to the event loop, so the cell is not
    // rewritten while the grid is still reporting its change. It starts after the notice, which
    // leaves a refused entry visible while the default message box is open. Further changes before
    // it fires restart the timer and share one redraw.
    Checktimer->start();
}

// Brings the dialog in line with the record after a grid edit. Typing port 3 for zone 1 on a PC
// without ports sets com[1] and makes it online; this redraw then fills in the device path and
// enables the mail, pager and password fields. Removing the last port disables them again.
void SettingsDialog::ChecktimerTimer() {
    Checktimer->stop();
    showproperties();
}
