#include "Resources.h"

#include <QtGlobal>

void LoadResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(velkor);
        return true;
    }();
    (void)registered;
}
