#pragma once

#include "apps/history/searchjob.h"
#include "apps/history/transportrow.h"

#include <QAbstractTableModel>

#include <array>
#include <functional>
#include <optional>

// The transport grid's rows over the page cache. The texts of a row are made only when the view
// asks for a row on screen, and kept until its record, its highlight or its overdue state
// changes; an unchanged page costs no repaint.
class TransportModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit TransportModel(QObject* parent = nullptr);

    // What each row is judged by: the moment, the time limit and the setup.
    void setcontext(std::function<RowContext()> context) { m_context = std::move(context); }
    void setrows(int rows);
    // Takes a finished page; returns the rows whose drawing changed.
    int setpage(const SearchPage& page, int selectedrow);
    // Rows whose overdue state turned since they were drawn are drawn again.
    int refreshoverdue();
    const transport& record(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    struct Entry {
        transport record{};
        bool highlight = false;
        bool overdue = false;
        mutable std::optional<TransportRow> drawn;
    };
    const TransportRow& drawnrow(int row) const;
    void rowchanged(int row);

    std::function<RowContext()> m_context;
    std::array<Entry, maxPageRows + 1> m_entries;
    int m_rows = 1;
    int m_selected = 1;
};
