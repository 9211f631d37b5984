/*
 * Picks the configured address; any kind but Farm gets the pasture's.
 */
#include "CatalogueRequests.h"

#include "VelkorConfig.h"

std::string DefaultAddress(CatalogueKind kind)
{
    return kind == CatalogueKind::Farm ? VELKOR_FARM_ADDRESS : VELKOR_PASTURE_ADDRESS;
}
