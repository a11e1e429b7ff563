// Order files of the open order: save, load, copy and transfer.

#include "velaorder.h"

// Writes the open order into the folder of its state. Order files come with
// the order document; until then nothing is written and the order counts as
// kept.
bool VelaOrder::saveOrder(int completedState)
{
    Q_UNUSED(completedState)
    return true;
}
