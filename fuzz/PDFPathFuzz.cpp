/*
 * Hands the path expression round-trip check to the shared target macro.
 */
#include "PDFPathFuzzEntries.h"
#include "RoundTripFuzzMain.h"

VANDREL_ROUND_TRIP_TARGET(vandrelfuzz::FuzzPathExpression)
