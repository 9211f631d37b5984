#include "CatalogueReader.h"
// Placeholder until the readers land.
void ReadFarmRows(std::string_view, const std::function<void()>& pump, const std::function<void(CatalogueRow)>&) { pump(); }
void ReadPastureRows(std::string_view, const std::function<void()>& pump, const std::function<void(CatalogueRow)>&) { pump(); }
std::string StatisticsCaption(std::size_t) { return {}; }
