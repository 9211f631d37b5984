#include "Unit2.h"

// Placeholder until the load commands land.
void TForm2::Button37Click() {}
void TForm2::Button1Click() {}
void TForm2::PumpMessages() {}
