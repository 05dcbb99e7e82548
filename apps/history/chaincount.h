#pragma once

#include "shared/model/transport.h"

class TZVFahrt;

// Fills in the page copy of r: the number of records of its TAN chain (r included) in the chain
// count field, and transportChainArrived when any of them has arrived. The file is never changed.
// The walk goes back until a record names itself as its previous one, then forward until a next
// link is 0, reading through reader. A direction stops early at a link that is off the record
// grid, points the wrong way or cannot be read, and after maxSteps links, so that a damaged or
// circular chain costs a bounded number of reads. True when a walk stopped early: the chain was
// cut and the count covers only what could be followed.
bool countchain(TZVFahrt& reader, transport& r, int maxSteps);
