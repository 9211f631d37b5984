#include "Unit2.h"

#include "AnsiText.h"
#include "RzStatusPane.h"

// Placeholder until the list commands land.
void TForm2::ListView1ColumnClick(int) {}
QVariant TForm2::ListView1CustomDrawItem(int) { return {}; }
void TForm2::ListView1DblClick() {}
void TForm2::PopupMenu2Popup() {}
void TForm2::N2Click() {}
void TForm2::N3Click() {}
void TForm2::ID1Click() {}
void TForm2::ShowStatus(const std::string& text) { RzStatusPane1->setText(QString::fromStdString(AnsiToUtf8(text))); }
