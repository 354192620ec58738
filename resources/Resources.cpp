/*
 * Registers the compiled-in resources once, however often initResources() is called.
 */
#include "resources/Resources.h"

#include <QtGlobal>

// Stands outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void initKlvrResources()
{
    Q_INIT_RESOURCE(klvr);
}

namespace klvr {

void initResources()
{
    static const bool done = (initKlvrResources(), true);
    (void)done;
}

} // namespace klvr
