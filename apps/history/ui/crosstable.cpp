#include "apps/history/ui/crosstable.h"

#include "apps/history/crosstablemodel.h"
#include "shared/services/language.h"
#include "shared/ui/gridexportprint.h"

#include <QActionGroup>
#include <QDate>
#include <QHeaderView>
#include <QMenuBar>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TCrossTable::TCrossTable(HistFilter& filter, const QString& historyPath, QWidget* parent,
                         StatisticsOptions options)
    : QDialog(parent), m_statistik(filter, options) {
    setObjectName(QStringLiteral("CrossTable"));
    m_statistik.openhistory(historyPath);
    resize(800, 600);

    MainMenu1 = new QMenuBar(this);
    close1 = MainMenu1->addAction(QString());
    Start1 = MainMenu1->addAction(QString());
    QMenu* mode1 = MainMenu1->addMenu(QString());
    mode1->setObjectName(QStringLiteral("Mode1"));
    Device1 = mode1->addAction(QString());
    Destination1 = mode1->addAction(QString());
    auto* modes = new QActionGroup(this);
    for (QAction* item : {Device1, Destination1}) {
        item->setCheckable(true);
        modes->addAction(item);
    }
    Destination1->setChecked(true);
    Print1 = MainMenu1->addAction(QString());
    connect(close1, &QAction::triggered, this, &QDialog::accept);
    connect(Start1, &QAction::triggered, this, &TCrossTable::startrun);
    connect(modes, &QActionGroup::triggered, this, &TCrossTable::Device1Click);
    connect(Print1, &QAction::triggered, this, &TCrossTable::Print1Click);

    m_model = new CrossTableModel(this);
    AdvStringGrid1 = new QTableView(this);
    AdvStringGrid1->setModel(m_model);
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    AdvStringGrid1->horizontalHeader()->setDefaultSectionSize(64);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(20);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(AdvStringGrid1);

    ProgressBar1 = new QProgressBar(AdvStringGrid1);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    Button1 = new QPushButton(AdvStringGrid1);
    Button1->hide();
    m_run = std::make_unique<StatisticsRun>(
        m_statistik, *ProgressBar1, *Button1,
        StatisticsRun::Hooks{.place = [this] { placeoverlay(); },
                             .finished =
                                 [this] {
                                     m_model->setresult(m_statistik.getmatrix(),
                                                        !Destination1->isChecked());
                                 }});
    setCaptions();
}

TCrossTable::~TCrossTable() = default;

void TCrossTable::setCaptions() {
    setWindowTitle(langtext(220));
    close1->setText(langtext(101));
    Start1->setText(langtext(224));
    findChild<QMenu*>(QStringLiteral("Mode1"))->setTitle(langtext(221));
    Device1->setText(langtext(222));
    Destination1->setText(langtext(223));
    Print1->setText(langtext(802));
    Button1->setText(langtext(10));
}

void TCrossTable::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setCaptions();
}

void TCrossTable::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeoverlay();
}

void TCrossTable::placeoverlay() {
    const int width = AdvStringGrid1->width();
    ProgressBar1->setGeometry(0, 0, width, 20);
    Button1->adjustSize();
    Button1->move(width / 2 - Button1->width() / 2, 30);
}

void TCrossTable::startrun() {
    // The mode is taken by the job the thread starts next; a running job keeps its own.
    m_statistik.setmode(Destination1->isChecked() ? MatrixKeys::Destinations
                                                  : MatrixKeys::Stations);
    m_run->start();
}

void TCrossTable::PollerTimer() { m_run->poll(); }

void TCrossTable::Device1Click(QAction* clicked) {
    Device1->setChecked(clicked == Device1);
    Destination1->setChecked(clicked != Device1);
}

bool TCrossTable::printto(QPagedPaintDevice& device) const {
    device.setPageOrientation(QPageLayout::Landscape);
    GridPrintOptions options;
    options.title = QStringLiteral("Zelva   ");
    options.date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    options.columnWidths = {80, 64};
    return printgrid(device, m_model->table(), options) > 0;
}

void TCrossTable::Print1Click() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printto(printer);
}
