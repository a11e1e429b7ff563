// The documents of the open order as HTML for the web view of the complete
// page and the orders list.

#include "velaorder.h"

#include "documents.h"

QString VelaOrder::documentHTML(int docType)
{
    Documents documents(this);
    if (docType == Documents::CustomerDocument)
        return documents.customerQuote();
    return documents.workSheet();
}
