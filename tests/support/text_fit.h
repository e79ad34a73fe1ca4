// Checks, with GoogleTest expectations, that every text a widget tree shows
// fits the place it is drawn in: labels, line edits, check boxes, combo boxes,
// the items and headers of item views. A text that does not fit is drawn cut,
// elided or clipped by its parent; each one fails with the text and its widget
// named.
#pragma once

class QWidget;

namespace cadenzo::test {

// root and its visible children; root must be shown (and laid out).
void expectTextsFit(QWidget& root);

}  // namespace cadenzo::test
