// The catalogue selection chain of the open order: the combo lists of the
// capture screens and the product, supplier, range and colour choices.

#include "velaorder.h"

// Fills the room-name, product, controls, fixing-type and measure-type lists
// from the current catalogue. The catalogue reader comes with the selection
// chain; until then the lists keep what they hold.
void VelaOrder::populateModels()
{
}

// The user chose entry `index` of the product list for the current item.
void VelaOrder::productSelected(int index)
{
    Q_UNUSED(index)
}
