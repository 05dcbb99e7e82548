#pragma once

class QTableView;

// Widens every shown column of the grid that is narrower than its title or than a text of the
// rows in view; no column gets narrower, so a width the layout gives stays the least width.
void widencolumns(QTableView& grid);
