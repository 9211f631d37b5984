/*
 * A static's initialiser registers both resource sets, on the first call only.
 */
#include "Resources.h"

#include <QtGlobal>

void LoadResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(velkor);
        Q_INIT_RESOURCE(velkor_translations);
        return true;
    }();
    (void)registered;
}
