#include "shared/link/ui/settingsdialog.h"

#include "platform/zvpath.h"
#include "shared/link/passwordcheck.h"
#include "shared/link/propertiescompare.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/settingsinput.h"
#include "shared/model/zvbasic.h"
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

QString cellText(int value) { return value == 0 ? QString() : QString::number(value); }

// A folder typed by hand gets the trailing separator that file names are appended to.
QString dataFolderText(const QString& typed) {
    return QDir::isAbsolutePath(typed) ? zvpath::folder(typed) : typed;
}

} // namespace

SettingsDialog::SettingsDialog(TSettings& settings, TLanguage& language, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_language(language) {
    setObjectName(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    setFont(bold);

    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    GroupBox1 = named(new QGroupBox(this), "GroupBox1");
    Edit1 = named(new QLineEdit(GroupBox1), "Edit1");
    GroupBox2 = named(new QGroupBox(this), "GroupBox2");
    LabeledEdit1 = labeledEdit(1, GroupBox2);
    LabeledEdit4 = labeledEdit(4, GroupBox2);
    LabeledEdit2 = labeledEdit(2, GroupBox2);
    BitBtn1 = named(new QToolButton(GroupBox2), "BitBtn1");
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    TabSheet1 = named(new QWidget, "TabSheet1");
    GroupBox4 = named(new QGroupBox(TabSheet1), "GroupBox4");
    CheckBox1 = named(new QCheckBox(GroupBox4), "CheckBox1");
    CheckBox2 = named(new QCheckBox(GroupBox4), "CheckBox2");
    CheckBox3 = named(new QCheckBox(GroupBox4), "CheckBox3");
    GroupBox5 = named(new QGroupBox(TabSheet1), "GroupBox5");
    Edit2 = named(new QLineEdit(GroupBox5), "Edit2");
    Button1 = named(new QPushButton(GroupBox5), "Button1");
    GroupBox3 = named(new QGroupBox(TabSheet1), "GroupBox3");
    AdvStringGrid1 = named(new QTableWidget(zoneRows, 4, GroupBox3), "AdvStringGrid1");
    TabSheet2 = named(new QWidget, "TabSheet2");
    CheckBox7 = named(new QCheckBox(TabSheet2), "CheckBox7");
    LabeledEdit5 = labeledEdit(5, TabSheet2);
    LabeledEdit6 = labeledEdit(6, TabSheet2);
    CheckBox11 = named(new QCheckBox(TabSheet2), "CheckBox11");
    LabeledEdit9 = labeledEdit(9, TabSheet2);
    LabeledEdit10 = labeledEdit(10, TabSheet2);
    LabeledEdit13 = labeledEdit(13, TabSheet2);
    LabeledEdit14 = labeledEdit(14, TabSheet2);
    LabeledEdit11 = labeledEdit(11, TabSheet2);
    LabeledEdit12 = labeledEdit(12, TabSheet2);
    TabSheet3 = named(new QWidget, "TabSheet3");
    CheckBox8 = named(new QCheckBox(TabSheet3), "CheckBox8");
    LabeledEdit7 = labeledEdit(7, TabSheet3);
    LabeledEdit8 = labeledEdit(8, TabSheet3);
    TabSheet4 = named(new QWidget, "TabSheet4");
    CheckBox4 = named(new QCheckBox(TabSheet4), "CheckBox4");
    CheckBox5 = named(new QCheckBox(TabSheet4), "CheckBox5");
    CheckBox6 = named(new QCheckBox(TabSheet4), "CheckBox6");
    LabeledEdit3 = labeledEdit(3, TabSheet4);
    CheckBox9 = named(new QCheckBox(TabSheet4), "CheckBox9");
    CheckBox10 = named(new QCheckBox(TabSheet4), "CheckBox10");
    LabeledEdit15 = labeledEdit(15, TabSheet4);
    Label1 = named(new QLabel(TabSheet4), "Label1");
    GroupBox7 = named(new QGroupBox(this), "GroupBox7");
    Button2 = named(new QPushButton(GroupBox7), "Button2");
    Button3 = named(new QPushButton(GroupBox7), "Button3");
    Checktimer = named(new QTimer(this), "Checktimer");

    LabeledEdit1->setReadOnly(true);
    LabeledEdit4->setReadOnly(true);
    Edit2->setReadOnly(true);
    BitBtn1->setText(QStringLiteral("..."));
    LabeledEdit3->setEchoMode(QLineEdit::Password);
    LabeledEdit10->setEchoMode(QLineEdit::Password);
    LabeledEdit10->setMaxLength(smtppassword::maxLength);
    Checktimer->setSingleShot(true);
    Checktimer->setInterval(1);

    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < zoneRows; ++row) {
        for (int column = zoneColumn; column <= deviceColumn; ++column) {
            auto* item = new QTableWidgetItem;
            if (column == zoneColumn || column == deviceColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            AdvStringGrid1->setItem(row, column, item);
        }
    }
    for (int column = zoneColumn; column <= deviceColumn; ++column)
        AdvStringGrid1->setHorizontalHeaderItem(column, new QTableWidgetItem);

    buildLayout();
    setFixedSize(clientWidth, clientHeight);

    m_notice = [this](const QString& message) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), message,
                        QMessageBox::Ok, this);
        box.exec();
    };
    m_chooseFolder = [this](const QString& current) {
        return QFileDialog::getExistingDirectory(this, text(19), current);
    };
    m_chooseLanguage = [this] {
        LanguageChooser chooser(m_language, this);
        chooser.exec();
    };

    connect(Button1, &QPushButton::clicked, this, &SettingsDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &SettingsDialog::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &SettingsDialog::Button3Click);
    connect(BitBtn1, &QToolButton::clicked, this, &SettingsDialog::BitBtn1Click);
    connect(AdvStringGrid1, &QTableWidget::cellChanged, this,
            &SettingsDialog::AdvStringGrid1CellsChanged);
    connect(Checktimer, &QTimer::timeout, this, &SettingsDialog::ChecktimerTimer);
}

QLineEdit* SettingsDialog::labeledEdit(int number, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("LabeledEdit%1").arg(number));
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("LabeledEdit%1Label").arg(number));
    label->setBuddy(edit);
    m_editLabels[number] = label;
    return edit;
}

void SettingsDialog::buildLayout() {
    // A labelled edit is its label above the edit.
    const auto add = [this](QBoxLayout* layout, QLineEdit* edit, int number) {
        layout->addWidget(m_editLabels[number]);
        layout->addWidget(edit);
    };

    (new QVBoxLayout(GroupBox1))->addWidget(Edit1);

    auto* dirs = new QGridLayout(GroupBox2);
    dirs->addWidget(m_editLabels[1], 0, 0);
    dirs->addWidget(LabeledEdit1, 1, 0);
    dirs->addWidget(m_editLabels[4], 0, 1);
    dirs->addWidget(LabeledEdit4, 1, 1);
    dirs->addWidget(m_editLabels[2], 2, 0, 1, 2);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(LabeledEdit2, 1);
    folderRow->addWidget(BitBtn1);
    dirs->addLayout(folderRow, 3, 0, 1, 2);

    auto* starts = new QVBoxLayout(GroupBox4);
    starts->addWidget(CheckBox1);
    starts->addWidget(CheckBox2);
    starts->addWidget(CheckBox3);
    auto* languageBox = new QVBoxLayout(GroupBox5);
    languageBox->addWidget(Edit2);
    languageBox->addWidget(Button1);
    (new QVBoxLayout(GroupBox3))->addWidget(AdvStringGrid1);
    auto* general = new QHBoxLayout(TabSheet1);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(GroupBox4);
    leftColumn->addWidget(GroupBox5);
    leftColumn->addStretch(1);
    general->addLayout(leftColumn);
    general->addWidget(GroupBox3, 1);

    // The mail and pager pages hold many edits: each label beside its edit, so they keep their
    // height.
    auto* mail = new QFormLayout(TabSheet2);
    mail->addRow(CheckBox7);
    for (auto [edit, number] : {std::pair{LabeledEdit5, 5}, {LabeledEdit6, 6}})
        mail->addRow(m_editLabels[number], edit);
    mail->addRow(CheckBox11);
    for (auto [edit, number] : {std::pair{LabeledEdit9, 9},
                                {LabeledEdit10, 10},
                                {LabeledEdit13, 13},
                                {LabeledEdit14, 14},
                                {LabeledEdit11, 11},
                                {LabeledEdit12, 12}})
        mail->addRow(m_editLabels[number], edit);

    auto* pager = new QFormLayout(TabSheet3);
    pager->addRow(CheckBox8);
    pager->addRow(m_editLabels[7], LabeledEdit7);
    pager->addRow(m_editLabels[8], LabeledEdit8);

    auto* options = new QVBoxLayout(TabSheet4);
    options->addWidget(CheckBox4);
    options->addWidget(CheckBox5);
    options->addWidget(CheckBox6);
    add(options, LabeledEdit3, 3);
    options->addWidget(CheckBox9);
    options->addWidget(CheckBox10);
    options->addWidget(m_editLabels[15]);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(LabeledEdit15);
    limitRow->addWidget(Label1);
    limitRow->addStretch(1);
    options->addLayout(limitRow);
    options->addStretch(1);

    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());
    PageControl1->addTab(TabSheet3, QString());
    PageControl1->addTab(TabSheet4, QString());

    auto* buttons = new QHBoxLayout(GroupBox7);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(GroupBox7);
}

void SettingsDialog::setNoticeHandler(std::function<void(const QString&)> notice) {
    m_notice = std::move(notice);
}

void SettingsDialog::setFolderChooser(std::function<QString(const QString&)> chooser) {
    m_chooseFolder = std::move(chooser);
}

void SettingsDialog::setLanguageChooser(std::function<void()> chooser) {
    m_chooseLanguage = std::move(chooser);
}

void SettingsDialog::notify(const QString& message) {
    if (m_notice)
        m_notice(message);
}

void SettingsDialog::setcaptions() {
    const auto labelled = [this](int number) { return text(number) + u':'; };
    setWindowTitle(text(2) + TZVBasic::getversion());
    GroupBox1->setTitle(text(4));
    GroupBox2->setTitle(text(15));
    m_editLabels[1]->setText(labelled(18));
    m_editLabels[4]->setText(labelled(56));
    m_editLabels[2]->setText(labelled(19));
    PageControl1->setTabText(0, text(818));
    PageControl1->setTabText(1, text(813));
    PageControl1->setTabText(2, text(817));
    PageControl1->setTabText(3, text(54) + QStringLiteral(" / ") + text(68));
    GroupBox4->setTitle(text(17));
    CheckBox1->setText(text(24));
    CheckBox2->setText(text(25));
    CheckBox3->setText(text(26));
    GroupBox5->setTitle(text(53));
    Button1->setText(text(30));
    GroupBox3->setTitle(text(16));
    AdvStringGrid1->horizontalHeaderItem(zoneColumn)->setText(labelled(21));
    AdvStringGrid1->horizontalHeaderItem(portColumn)->setText(labelled(22));
    AdvStringGrid1->horizontalHeaderItem(ccColumn)->setText(labelled(64));
    AdvStringGrid1->horizontalHeaderItem(deviceColumn)->setText(labelled(117));
    AdvStringGrid1->setColumnWidth(zoneColumn, 50);
    AdvStringGrid1->setColumnWidth(portColumn, 80);
    AdvStringGrid1->setColumnWidth(ccColumn, 80);
    {
        const QSignalBlocker quiet(AdvStringGrid1);
        for (int zone = 1; zone <= zoneRows; ++zone)
            AdvStringGrid1->item(zone - 1, zoneColumn)->setText(QString::number(zone));
    }
    CheckBox7->setText(text(807));
    CheckBox11->setText(text(820));
    m_editLabels[5]->setText(text(808));
    m_editLabels[6]->setText(text(809));
    m_editLabels[9]->setText(text(814));
    m_editLabels[10]->setText(text(815));
    m_editLabels[13]->setText(text(819));
    m_editLabels[14]->setText(text(833));
    m_editLabels[11]->setText(text(816));
    m_editLabels[12]->setText(text(812));
    CheckBox8->setText(text(810));
    m_editLabels[7]->setText(text(811));
    m_editLabels[8]->setText(text(812));
    CheckBox4->setText(text(49));
    CheckBox5->setText(text(50));
    CheckBox6->setText(text(67));
    m_editLabels[3]->setText(text(66));
    CheckBox9->setText(text(57));
    CheckBox10->setText(text(890));
    m_editLabels[15]->setText(text(58));
    Label1->setText(text(278));
    Button2->setText(text(9));
    Button3->setText(text(10));
}

void SettingsDialog::setGridRow(int zone, bool online) {
    const properties& r = m_settings.record();
    const int row = zone - 1;
    const bool withPort = online && r.com[zone] != noComPort;
    AdvStringGrid1->item(row, portColumn)
        ->setText(withPort ? cellText(static_cast<uint8_t>(r.com[zone])) : QString());
    AdvStringGrid1->item(row, ccColumn)->setText(withPort ? cellText(r.cc[zone]) : QString());
    AdvStringGrid1->item(row, deviceColumn)
        ->setText(withPort ? m_settings.serialportpath(r.com[zone]) : QString());
}

void SettingsDialog::showproperties() {
    properties& r = m_settings.record();
    Edit1->setText(r.headline);
    LabeledEdit1->setText(r.dirs.progdir);
    LabeledEdit4->setText(r.dirs.localdir);
    LabeledEdit2->setText(r.dirs.dbdir);
    r.release = TZVBasic::getversion();

    const bool online = r.onlinepc;
    {
        const QSignalBlocker quiet(AdvStringGrid1);
        for (int zone = 1; zone <= zoneRows; ++zone)
            setGridRow(zone, online);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             CheckBox4, CheckBox5, LabeledEdit3, CheckBox7, CheckBox8, CheckBox11, LabeledEdit5,
             LabeledEdit6, LabeledEdit7, LabeledEdit8, LabeledEdit9, LabeledEdit10, LabeledEdit11,
             LabeledEdit12, LabeledEdit15})
        control->setEnabled(online);
    // The stored password is never shown, not even as its length.
    LabeledEdit3->clear();
    if (online) {
        CheckBox4->setChecked(r.setclock);
        CheckBox5->setChecked(r.setTAN);
        CheckBox7->setChecked(r.errormail != 0);
        LabeledEdit5->setText(r.smtpserver);
        LabeledEdit6->setText(QString::number(r.smtpport));
        LabeledEdit9->setText(r.smtpuser);
        LabeledEdit10->setText(r.smtppwd);
        // Taken back at save, so they must show what the record holds.
        LabeledEdit13->setText(r.smtpsendemail);
        LabeledEdit14->setText(r.smtpsendname);
        LabeledEdit11->setText(r.errormailadr);
        LabeledEdit12->setText(r.errormailtxt);
        CheckBox8->setChecked(r.errorpager != 0);
        LabeledEdit7->setText(r.pagernr);
        LabeledEdit8->setText(r.pagermsg);
    } else {
        CheckBox4->setChecked(false);
        CheckBox5->setChecked(false);
    }
    LabeledEdit15->setText(QString::number(r.trtimeerror));
    // Also on a PC without ports: once a grid edit makes it online and it is saved, the check
    // must stay on unless the user turns it off.
    CheckBox11->setChecked(r.smtpverifycert);
    CheckBox1->setChecked(r.autostart[0]);
    CheckBox2->setChecked(r.autostart[1]);
    CheckBox3->setChecked(r.autostart[2]);
    CheckBox6->setChecked(r.transparent);
    CheckBox9->setChecked(r.swcancel);
    CheckBox10->setChecked(r.morvekcount);
    Edit2->setText(text(0));
}

SettingsDialog::Taken SettingsDialog::takeproperties(bool withComparison) {
    properties& r = m_settings.record();
    Taken taken;
    r.headline = Edit1->text();
    r.dirs.dbdir = dataFolderText(LabeledEdit2->text());
    r.release = TZVBasic::getversion();

    bool online = false;
    {
        const QSignalBlocker quiet(AdvStringGrid1);
        for (int zone = 1; zone <= zoneRows; ++zone) {
            const int row = zone - 1;
            QTableWidgetItem* portCell = AdvStringGrid1->item(row, portColumn);
            QTableWidgetItem* ccCell = AdvStringGrid1->item(row, ccColumn);
            const ZoneCellValue port = zoneCellValue(portCell->text());
            const ZoneCellValue cc = zoneCellValue(ccCell->text());
            if (port.refused && taken.refusal.isEmpty())
                taken.refusal = text(22) + QStringLiteral(": 0 - 255");
            if (cc.refused && taken.refusal.isEmpty())
                taken.refusal = text(64) + QStringLiteral(": 0 - 255");
            if (!port.refused) {
                r.com[zone] = ComPort{port.value};
                portCell->setText(cellText(port.value));
            }
            if (!cc.refused) {
                r.cc[zone] = cc.value;
                ccCell->setText(cellText(cc.value));
            }
            if (r.com[zone] != noComPort)
                online = true;
        }
    }
    r.onlinepc = online;
    r.autostart = {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()};

    if (online) {
        r.setclock = CheckBox4->isChecked();
        r.setTAN = CheckBox5->isChecked();
        const QString typed = LabeledEdit3->text();
        // Typing the password it already is keeps its stored form: no change to report.
        if (!typed.isEmpty() && !passwordMatches(typed, r.passwords[password0]))
            r.passwords[password0] = hashPassword(typed);
        r.errormail = CheckBox7->isChecked() ? 1 : 0;
        r.smtpserver = LabeledEdit5->text();
        r.smtpport = smtpPortValue(LabeledEdit6->text());
        r.smtpverifycert = CheckBox11->isChecked();
        r.smtpuser = LabeledEdit9->text();
        r.smtppwd = LabeledEdit10->text();
        r.smtpsendemail = LabeledEdit13->text();
        r.smtpsendname = LabeledEdit14->text();
        r.errormailadr = LabeledEdit11->text();
        r.errormailtxt = LabeledEdit12->text();
        r.errorpager = CheckBox8->isChecked() ? 1 : 0;
        r.pagernr = LabeledEdit7->text();
        r.pagermsg = LabeledEdit8->text();
        r.trtimeerror = timeLimitValue(LabeledEdit15->text());
    } else {
        r.setclock = false;
        r.setTAN = false;
    }
    r.transparent = CheckBox6->isChecked();
    r.swcancel = CheckBox9->isChecked();
    r.morvekcount = CheckBox10->isChecked();

    if (withComparison)
        taken.changes = compareproperties(r, m_settings.previous());
    return taken;
}

void SettingsDialog::showEvent(QShowEvent* event) {
    setcaptions();
    if (!m_activated) {
        m_activated = true;
        m_settings.readini();
        showproperties();
        m_settings.keepasprevious();
        Button2->setFocus();
    }
    QDialog::showEvent(event);
}

void SettingsDialog::Button1Click() {
    if (m_chooseLanguage)
        m_chooseLanguage();
    if (!m_language.isloaded())
        return;
    m_settings.record().language = m_language.getlanguage();
    setcaptions();
    Edit2->setText(text(0));
}

void SettingsDialog::Button2Click() {
    // Without a folder that other programs can reach, nothing of the plant would work.
    const QString folder = LabeledEdit2->text();
    if (folder == QStringView(settingsfiles::noFolder) || !QDir::isAbsolutePath(folder)) {
        notify(text(55));
        return;
    }
    const Taken taken = takeproperties(true);
    if (!taken.refusal.isEmpty()) {
        notify(taken.refusal);
        return;
    }
    if (!m_settings.checkzones()) {
        notify(text(65));
        return;
    }
    QString error;
    if (!m_settings.save(&error)) {
        notify(error);
        return;
    }
    // Only a save that happened tells the programs what changed.
    m_settings.record().changes = taken.changes;
    accept();
}

void SettingsDialog::Button3Click() {
    m_settings.setdialogdone();
    reject();
}

void SettingsDialog::BitBtn1Click() {
    if (!m_chooseFolder)
        return;
    const QString chosen = m_chooseFolder(LabeledEdit2->text());
    if (!chosen.isEmpty())
        LabeledEdit2->setText(zvpath::folder(chosen));
}

void SettingsDialog::AdvStringGrid1CellsChanged() {
    const Taken taken = takeproperties(false);
    if (!taken.refusal.isEmpty())
        notify(taken.refusal);
    else if (!m_settings.checkzones())
        notify(text(65));
    Checktimer->start();
}

void SettingsDialog::ChecktimerTimer() {
    Checktimer->stop();
    showproperties();
}
