#pragma once

#include <QImage>

// The picture at the top of the clean-up window: a stack of hourly log sheets going into a bin,
// drawn at the size of its place (593 x 161).
QImage cleanuppicture();
