#pragma once

#include <QFont>

// The panes' fonts are given by the height of their character cell in pixels (ascent plus
// descent), as the panes were drawn with; "Lucida Sans Unicode" where it exists, the system
// sans otherwise.
namespace PaneFonts {

QFont OfCellHeight(int height, QFont::Weight weight = QFont::Normal);

} // namespace PaneFonts
