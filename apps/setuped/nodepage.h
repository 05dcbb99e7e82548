#pragma once

#include <QString>

#include <cstdint>

// Which page of the property form belongs to a node, what the header's type field shows, and
// where a page change by the user leads. Kept apart from the form so that the rules are plain.
namespace nodepage {

enum Page : int {
    CentralControl = 0,
    Zone = 1,
    Station = 2,
    Diverter = 3,
    Empty = 4,
    Graphics = 5
};

struct TypeShow {
    Page page;      // the node's own page; a blower keeps the page shown before
    bool keepsPage; // true for a blower
    QString text;   // shown in the type list in place of an entry, empty when it shows one
    int entry;      // the type list's entry when text is empty
    bool listEnabled;
};

TypeShow showpage(uint8_t typ);

// The page the form shows after the user picked `picked`, and whether the 3D page stays open
// for the next nodes.
struct PageChoice {
    int page;
    bool graphicsStays;
};
PageChoice pagechange(int picked, int typepage);
// The page to open for a node whose own page is typepage while the 3D page stays open.
int openpage(int typepage, bool graphicsStays);

} // namespace nodepage
