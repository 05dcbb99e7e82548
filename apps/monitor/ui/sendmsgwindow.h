#pragma once

#include "apps/monitor/msgtable.h"
#include "apps/monitor/storedtelegrams.h"
#include "shared/model/resultcodes.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QTableWidget;

// The telegram sender "Send Message" (form SendMsg): the 50 stored telegrams of "ZV20Sonde.ini"
// in a grid, edited cell by cell, labelled by the decoding table, and sent by groups: the "->"
// button of a row sends every telegram with that row's group, in index order. The telegrams are
// read at the first activation and written back at every close.
class TSendMsg : public QWidget {
    Q_OBJECT

  public:
    static constexpr int gridColumns = 20;
    static constexpr int sendColumn = 19;
    static constexpr int flashInterval = 1000; // ms

    // send: hands one telegram to the plant link's send queue and gives its result.
    TSendMsg(const MsgTable& table, std::function<ZvResult(canmsg20&)> send,
             QWidget* parent = nullptr);

    void setNoticeShower(std::function<void(const QString&)> show);

    void LoadMessages();
    // False when the ini file could not be written; the reason is logged.
    bool SaveMessages();
    void ShowMessages();
    void SendGroup(uint8_t group);

    // Whether the telegrams were read (the window was activated once).
    bool loaded() const { return m_loaded; }
    const StoredTelegrams& telegrams() const { return m_telegrams; }
    QTableWidget& grid() const { return *m_grid; }
    QLabel& help() const { return *m_help; }
    // The row's "->" button was pressed: the same as a click on it.
    void pressSend(int row);
    bool sentMark(int row) const { return m_sent.at(static_cast<size_t>(row)); }
    void flashTick();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void firstActivation();
    void setupSendGrid();
    void ShowStoredMessage(int index);
    void TakeMessageRow(int index);
    void cellChanged(int row, int column);
    void paintSendCell(int index, bool sent);
    void advanceCell();

    const MsgTable& m_table;
    std::function<ZvResult(canmsg20&)> m_send;
    std::function<void(const QString&)> m_notice;
    StoredTelegrams m_telegrams;
    QTableWidget* m_grid;
    QLabel* m_help;
    QTimer m_flashTimer;
    std::array<bool, StoredTelegrams::count> m_sent{};
    bool m_refillPending = false;
    bool m_loaded = false;
    bool m_filling = false;
};
